#!/bin/sh
# talven-check-failed, run by hand as talven-check-failed.service runs it after a failed
# check: a real report of a check that failed, a fake sendmail on the PATH.
#   tests/check_failed_test.sh <build directory> <source directory>
set -u
build=$1 source_dir=$2
script=$source_dir/data/systemd/talven-check-failed
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

mkdir -m 700 "$scratch/run"
mkdir "$scratch/bin" "$scratch/data"
printf 'same\n' >"$scratch/data/kept.txt"
printf 'before\n' >"$scratch/data/changed.txt"
printf '[CheckFiles]\n1=data/kept.txt\n2=data/changed.txt\n' >"$scratch/talven.ini"
talven() {
  env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM= XDG_RUNTIME_DIR="$scratch/run" LANG=C \
    "$build/talven" "$@" -INI "$scratch/talven.ini" >/dev/null
}
talven -MAKE -STATUS || fail "the making run failed"
printf 'after, longer\n' >"$scratch/data/changed.txt"
code=0
talven -VERIFY -STATUS || code=$?
[ "$code" -eq 1 ] || fail "the check of a changed file ended with $code, not 1"

# The fake sendmail keeps its arguments and the message.
cat >"$scratch/bin/sendmail" <<SENDMAIL
#!/bin/sh
printf '%s\n' "\$*" >"$scratch/mail.args"
cat >"$scratch/mail.txt"
SENDMAIL
chmod 755 "$scratch/bin/sendmail"

report=$scratch/check.tbl
PATH="$scratch/bin:$build:$PATH" sh "$script" "$report" >"$scratch/out.txt" 2>&1 ||
  fail "the script failed: $(cat "$scratch/out.txt")"
grep -q '^data/changed.txt .*Fail' "$scratch/out.txt" || fail "the journal lacks the failed file"
grep -q 'kept.txt' "$scratch/out.txt" && fail "the journal shows a file that passed"
grep -q '^Total *: Fail$' "$scratch/out.txt" || fail "the journal lacks the total"
grep -q "^Mailed to root through $scratch/bin/sendmail.$" "$scratch/out.txt" ||
  fail "the script does not say it mailed root"
[ "$(cat "$scratch/mail.args" 2>/dev/null)" = "-oi -t" ] || fail "sendmail was not called with -oi -t"
grep -qx 'To: root' "$scratch/mail.txt" || fail "the mail is not to root"
grep -q '^Subject: TALVEN check of .* failed$' "$scratch/mail.txt" || fail "the mail has no subject"
grep -q '^data/changed.txt .*Fail' "$scratch/mail.txt" || fail "the mail lacks the failed file"

# Without a sendmail the summary still goes to the journal.
if ! PATH=/usr/bin:/bin:/usr/sbin:/usr/lib command -v sendmail >/dev/null 2>&1; then
  rm "$scratch/bin/sendmail" "$scratch/mail.txt"
  PATH="$scratch/bin:$build:/usr/bin:/bin" sh "$script" "$report" >"$scratch/out.txt" 2>&1 ||
    fail "the script failed without sendmail"
  grep -q '^data/changed.txt .*Fail' "$scratch/out.txt" || fail "without sendmail, no summary"
  grep -qx 'No sendmail on this system: no mail was sent.' "$scratch/out.txt" ||
    fail "without sendmail the script does not say so"
  [ -e "$scratch/mail.txt" ] && fail "a mail was written without sendmail"
fi

# A check that wrote no report: the journal says so.
PATH="$scratch/bin:$build:$PATH" sh "$script" "$scratch/none.tbl" >"$scratch/out.txt" 2>&1
grep -q "^No report at $scratch/none.tbl" "$scratch/out.txt" || fail "a missing report is not told"

[ "$failures" -eq 0 ] || exit 1
echo "talven-check-failed: journal and mail as expected"
