#!/usr/bin/env bash
# Checks that every include of the program runs down its layers (docs/design.md, "The layers of the
# code"): reads the `#include "..."` lines of src/ and tools/ and prints one line for every include that
# reaches a layer above its own, a sibling folder it may not use, a folder without a layer, or the tools; exits 1 when
# there is any. Usage: scripts/check-layers.sh [ROOT] (the project's top folder; default: this script's).
set -euo pipefail
root=${1:-"$(dirname "$0")/.."}
cd "$root"

# The layers, bottom to top, one line each. A folder of src/ may include its own files and those of every
# layer below its own; the folders of one layer may not include one another, except along sibling_uses.
# main.cpp stands for src/main.cpp.
layers=(
  "layout"
  "threads"
  "session"
  "databank"
  "state"
  "components"
  "search"
  "vle lle excess he cpe act gle"
  "driver"
  "main.cpp"
)
# The HE and CPE databanks are drawn by the excess-property search and writer they share.
sibling_uses=" he>excess cpe>excess "

declare -A level
for i in "${!layers[@]}"; do
  for folder in ${layers[$i]}; do level[$folder]=$i; done
done

offences=()
add() { offences+=("$1"); }

# Sets `target` to the path, from the top folder, of the file that include NAME of file FILE names,
# searched in FILE's folder, then in the given folders; empty when there is none.
resolve() {
  local file=$1 name=$2 base
  shift 2
  target=
  for base in "${file%/*}" "$@"; do
    if [ -f "$base/$name" ]; then
      target=$base/$name
      # Steps up ("../x.h") are rare: only they need the path tidied.
      [[ $target == *..* || $target == *./* ]] && target=$(realpath -m --relative-to=. "$target")
      return 0
    fi
  done
}

# Sets variable VAR to the layer folder of file PATH of src/: "session" for src/session/x.h,
# "main.cpp" for src/main.cpp.
folder_of() {
  local rest=${2#src/}
  printf -v "$1" '%s' "${rest%%/*}"
}

# Every `#include "..."` of a file, as "LINE NAME".
includes_of() {
  grep -n '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$1" |
    sed 's/^\([0-9]*\):[^"]*"\([^"]*\)".*/\1 \2/' || true
}

tool_dirs=()
for d in tools/*/; do [ -d "$d" ] && tool_dirs+=("${d%/}"); done

declare -A unplaced
while IFS= read -r file; do
  folder_of folder "$file"
  if [ -z "${level[$folder]+x}" ]; then
    if [ -z "${unplaced[$folder]+x}" ]; then
      add "src/$folder/ has no layer (add it to scripts/check-layers.sh)"
      unplaced[$folder]=1
    fi
    continue
  fi
  while read -r number name; do
    where="$file:$number"
    resolve "$file" "$name" src
    if [ -z "$target" ]; then
      resolve "$file" "$name" tools "${tool_dirs[@]}"
      if [ -n "$target" ]; then
        add "$where: includes \"$name\" of tools/: the program never includes the tools"
      else
        add "$where: includes \"$name\", which is no file of src/"
      fi
      continue
    fi
    case $target in
      src/*) ;;
      *) add "$where: includes $target, which is outside src/"; continue ;;
    esac
    folder_of to "$target"
    [ "$to" = "$folder" ] && continue
    if [ -z "${level[$to]+x}" ]; then
      add "$where: includes $target: src/$to/ has no layer"
      continue
    fi
    if ((level[$to] < level[$folder])) || [[ $sibling_uses == *" $folder>$to "* ]]; then
      continue
    fi
    if ((level[$to] == level[$folder])); then kind="a sibling layer"; else kind="a layer above it"; fi
    add "$where: includes $target: $folder may not include $to ($kind)"
  done < <(includes_of "$file")
done < <(find src -type f \( -name '*.h' -o -name '*.cpp' \) | LC_ALL=C sort)

# A tool may include the program's headers and the tools' own files, never a source file of src/.
while IFS= read -r file; do
  while read -r number name; do
    resolve "$file" "$name" src tools "${tool_dirs[@]}"
    case $target in
      src/*.h) ;;
      src/*) add "$file:$number: includes $target: a tool takes the program's headers only" ;;
    esac
  done < <(includes_of "$file")
done < <(find tools -type d -name node_modules -prune -o -type f \( -name '*.h' -o -name '*.cpp' \) -print |
         LC_ALL=C sort)

((${#offences[@]} == 0)) && exit 0
printf '%s\n' "${offences[@]}"
exit 1
