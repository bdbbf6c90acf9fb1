# Tests of this subsystem, listed explicitly.
