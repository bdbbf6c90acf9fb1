# Tests, listed explicitly.
