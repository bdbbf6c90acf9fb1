# Sourced by the benchmarks: sets `work` to the directory a benchmark writes into. With a directory
# given (--keep DIR) that one, made when missing and kept; otherwise a temporary one, removed when the
# benchmark ends.
#   useWorkDir "$keep"
useWorkDir() {
  if [[ -n "$1" ]]; then
    mkdir -p "$1"
    work="$(cd "$1" && pwd)"
  else
    work="$(mktemp -d)"
    trap 'rm -rf "$work"' EXIT
  fi
}
