#!/usr/bin/env bash
# scripts/ctest-skips on the log of a real ctest run of the probe's cases, one by one and as a
# whole program, as ladrix_test registers them:
#   ctest_skips_test.sh CTEST PROBE SCRIPT
set -uo pipefail
ctest=$1 probe=$(realpath "$2") script=$(realpath "$3")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

{
  for c in Plain NotInstalled ThisMachine; do
    echo "add_test(Probe.$c \"$probe\" --gtest_filter=Probe.$c)"
    echo "set_tests_properties(Probe.$c PROPERTIES SKIP_REGULAR_EXPRESSION \"\\\\[  SKIPPED \\\\]\")"
  done
  echo "add_test(probe.whole_shuffled.1 \"$probe\" --gtest_shuffle)"
} > "$work/CTestTestfile.cmake"

# check NAME SKIPPING TESTS WANT_RC WANT_TEXT...: ctest-skips on a run of TESTS (a ctest -R
# expression) where the cases named by SKIPPING skip; its exit status and texts it must print.
check() {
  local name=$1 skipping=$2 tests=$3 want=$4
  shift 4
  local out rc
  if ! (cd "$work" && rm -rf Testing && LADRIX_SKIP_PROBE="$skipping" "$ctest" -R "$tests" >"$work/ctest.out" 2>&1); then
    echo "FAILED: $name: the probe's ctest run failed"
    sed 's/^/    /' "$work/ctest.out"
    failures=$((failures + 1))
    return
  fi
  out=$(bash "$script" "$work/Testing/Temporary/LastTest.log" 2>&1)
  rc=$?
  local ok=1
  [ "$rc" = "$want" ] || ok=0
  for text in "$@"; do
    printf '%s\n' "$out" | grep -qF -- "$text" || ok=0
  done
  if [ "$ok" = 1 ]; then
    echo "ok: $name"
  else
    echo "FAILED: $name (exit $rc, wanted $want; wanted texts: $*)"
    printf '%s\n' "$out" | sed 's/^/    /'
    failures=$((failures + 1))
  fi
}

check "nothing skipped" "" . 0 "no test skipped"
check "a plain skip naming a missing tool fails" plain '^Probe\.Plain$' 1 \
  "without a reason given through SKIP_CASE" "Probe.Plain: dosbox is not installed"
check "a skip for want of what install-deps installs fails" installed '^Probe\.NotInstalled$' 1 \
  "for want of what scripts/install-deps installs" "Probe.NotInstalled: Not installed (scripts/install-deps): dosbox"
check "a skip this machine forces is listed and passes" machine '^Probe\.ThisMachine$' 0 \
  "Probe.ThisMachine: Not possible on this machine: this machine mounts no disk"
check "a skip inside a whole run is reported and fails" installed whole_shuffled 1 \
  "Probe.NotInstalled (in the whole run probe.whole_shuffled.1): Not installed"
check "a plain skip inside a whole run fails" plain whole_shuffled 1 \
  "Probe.Plain (in the whole run probe.whole_shuffled.1): dosbox is not installed"
check "a machine's skip inside a whole run is listed" machine whole_shuffled 0 \
  "Probe.ThisMachine (in the whole run probe.whole_shuffled.1): Not possible on this machine"

# A GTEST_SKIP written in a test fails even where it never skipped: the script reads tests/ of
# the tree it sits in.
mkdir -p "$work/tree/scripts" "$work/tree/tests/support" "$work/tree/tests/some"
cp "$script" "$work/tree/scripts/ctest-skips"
printf '#define SKIP_CASE(r) GTEST_SKIP()\n' > "$work/tree/tests/support/skips.h"
(cd "$work" && rm -rf Testing && "$ctest" >/dev/null 2>&1) || failures=$((failures + 1))
check_tree() {
  local name=$1 want=$2 text=$3
  local out rc
  out=$(bash "$work/tree/scripts/ctest-skips" "$work/Testing/Temporary/LastTest.log" 2>&1)
  rc=$?
  if [ "$rc" = "$want" ] && printf '%s\n' "$out" | grep -qF -- "$text"; then
    echo "ok: $name"
  else
    echo "FAILED: $name (exit $rc, wanted $want and \"$text\")"
    printf '%s\n' "$out" | sed 's/^/    /'
    failures=$((failures + 1))
  fi
}
check_tree "a tree whose skips all go through the macro passes" 0 "no test skipped"
printf 'TEST(A, B) {\n    if (!found)\n        GTEST_SKIP() << "python3 is missing";\n}\n' > "$work/tree/tests/some/a_test.cpp"
check_tree "a GTEST_SKIP in the tree fails though nothing skipped" 1 "tests/some/a_test.cpp:3:"

exit $((failures > 0))
