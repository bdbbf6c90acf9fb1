#!/usr/bin/env bash
# Every relative link of README.md and docs/*.md ([text](target), images too) names a file or directory
# that exists, taken from the folder of the page that holds it. Web addresses and links within a page
# (#anchor) are not followed; an anchor after a file name is dropped.
set -euo pipefail
cd "$(dirname "$0")/.."
broken=0
for page in README.md docs/*.md; do
  # A link's text may run over several lines: the page is read as one line.
  while IFS= read -r target; do
    case "$target" in
      http://* | https://* | mailto:* | \#*) continue ;;
    esac
    file=${target%%#*}
    if [ ! -e "$(dirname "$page")/$file" ]; then
      echo "$page: the link to $target names no file"
      broken=1
    fi
  done < <(tr '\n' ' ' <"$page" | grep -oP '\]\(\K[^)\s]+' || true)
done
if [ "$broken" -ne 0 ]; then exit 1; fi
echo "check-links: every relative link of README.md and docs/*.md names a file"
