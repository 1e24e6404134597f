#!/usr/bin/env bash
# Self-test of scenario_check against a fake app: every tests/scenarios/checker/
# *.expect-selftest file is checked, and its "#selftest-*" comment lines say how the
# checker must answer:
#   #selftest-exit N        its exit status
#   #selftest-stdout TEXT   a text its stdout must contain
#   #selftest-stderr TEXT   a text its stderr must contain (every file that must fail
#                           names the messages it expects)
# usage: scenario_check_selftest.sh SCENARIO_CHECK CHECKER_DIR WORKDIR
set -u
checker=$1
dir=$2
work=$3
rm -rf "$work"
mkdir -p "$work"
# A copy keeps the fake's execute bit whatever the checkout did to it.
cp "$dir/fake_app.sh" "$work/fake_app"
chmod +x "$work/fake_app"

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

run_checker() {  # NAME EXPECT [WORKDIR]: runs the checker, output in $work/NAME.{out,err}
  local name=$1 expect=$2 wd=${3:-$work/$1}
  "$checker" "$work/fake_app" "$expect" "$wd" >"$work/$name.out" 2>"$work/$name.err"
}

for expect in "$dir"/*.expect-selftest; do
  name=$(basename "$expect" .expect-selftest)
  want=$(sed -n 's/^#selftest-exit //p' "$expect")
  if [ -z "$want" ]; then
    fail "$name: no #selftest-exit line"
    continue
  fi
  run_checker "$name" "$expect"
  rc=$?
  if [ "$rc" != "$want" ]; then
    fail "$name: scenario_check exited $rc, expected $want"
    sed 's/^/    /' "$work/$name.err" >&2
  fi
  while IFS= read -r text; do
    grep -qF -- "$text" "$work/$name.out" || fail "$name: stdout lacks: $text"
  done < <(sed -n 's/^#selftest-stdout //p' "$expect")
  if [ "$want" != 0 ] && ! grep -q '^#selftest-stderr ' "$expect"; then
    fail "$name: must fail but names no #selftest-stderr message"
  fi
  while IFS= read -r text; do
    grep -qF -- "$text" "$work/$name.err" || fail "$name: stderr lacks: $text"
  done < <(sed -n 's/^#selftest-stderr //p' "$expect")
done

# The work dir is wiped once per check, so a second check starts from empty data.
run_checker runs-again "$dir/runs.expect-selftest" "$work/runs" || fail "runs: a second check did not start afresh"

# Usage errors, and a work dir that would take the sources with it.
"$checker" >/dev/null 2>&1
[ $? = 2 ] || fail "no arguments: expected exit 2"
run_checker refuse "$dir/quiet.expect-selftest" "$dir"
[ $? = 2 ] || fail "work dir = the .expect file's dir: expected exit 2"
grep -qF "refusing to wipe" "$work/refuse.err" || fail "refusal without its message"
[ -f "$dir/quiet.expect-selftest" ] || fail "the checker deleted its own inputs"
"$checker" "$work/no-such-app" "$dir/quiet.expect-selftest" "$work/noapp" >/dev/null 2>"$work/noapp.err"
[ $? = 1 ] || fail "missing app: expected exit 1"
grep -qF "could not be started: $work/no-such-app: No such file or directory" "$work/noapp.err" ||
  fail "missing app: no message naming it"
"$checker" "$work/fake_app" "$dir/no-such.expect" "$work/noexpect" >/dev/null 2>&1
[ $? = 1 ] || fail "missing .expect file: expected exit 1"

if [ "$failures" -gt 0 ]; then
  echo "scenario_check self-test: $failures failure(s)" >&2
  exit 1
fi
echo "scenario_check self-test passed"
