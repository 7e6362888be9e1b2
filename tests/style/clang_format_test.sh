#!/usr/bin/env bash
# Every tracked C++ file is in the form .clang-format gives it: a change that
# was not formatted fails here, not in the next reader's diff.
#   bash clang_format_test.sh SOURCE_DIR
set -u
SKIP_STATUS=77
source_dir=$1
for tool in git clang-format; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed" >&2; exit $SKIP_STATUS; }
done
git -C "$source_dir" rev-parse --git-dir >/dev/null 2>&1 ||
  { echo "SKIP: $source_dir is not a git checkout" >&2; exit $SKIP_STATUS; }
cd "$source_dir" || exit 1
unformatted=$(git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run 2>&1 |
  sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: warning:.*/\1/p' | sort -u)
if [ -n "$unformatted" ]; then
  echo "FAIL: not in clang-format's form (clang-format -i FILE):" >&2
  echo "$unformatted" >&2
  exit 1
fi
echo "PASS: $(git ls-files '*.cpp' '*.h' | wc -l) files in clang-format's form"
