#!/usr/bin/env bash
# Runs the programs of BINDIR as a user would, from a directory of their own with nothing of
# the build around: makes the demo, prints its proof list, posts it, prints its invoices, then
# makes a first company and prints its first invoice on the default printer (an lp that writes
# to a file).
# Usage: demo_run.sh BINDIR WORKDIR
set -euo pipefail
bin=$1 work=$2
mkdir -p "$work/fakebin" "$work/home"
cat >"$work/fakebin/lp" <<LP
#!/bin/sh
cat >>"$work/lp-printed"
LP
chmod +x "$work/fakebin/lp"
# Only what a user has: a home, a locale, a PATH, and the installation file once there is one.
run() {
  env -i HOME="$work/home" LANG=C.UTF-8 PATH="$bin:$work/fakebin:/usr/bin:/bin" \
    ${ORV_CONFIG:+ORV_CONFIG="$ORV_CONFIG"} "$@"
}
records() { run recutil stat "$1" | sed -E 's/.*"records":([0-9]+).*/\1/'; }
fail() { echo "demo_run: $*" >&2; exit 1; }

cd "$work"
run orvsetup demo demo >/dev/null
cd demo
export ORV_CONFIG=$PWD/orvane.toml
pending=$(records 'D:\ORVANE\CO1\IVJC')
[ "$pending" -gt 0 ] || fail "the demo has no pending transactions"
run matentry --proof --text proof.txt
first=$(run recutil dump 'D:\ORVANE\CO1\IVJC' --layout layouts/IVJC.json | sed -n '1s/.*"item":"\([^"]*\)".*/\1/p')
[ -n "$first" ] && grep -qF "$first" proof.txt || fail "the proof list lacks the first pending item"
# The recap to the first printer; the posting drops a key after each transaction, Esc then
# ends the menu it returns to.
keys="{Enter}{Enter}$(printf 'x%.0s' $(seq "$pending")){Esc}"
run ORV_TERM=headless ORV_DUMP="$work/dump.txt" matxfer <<<"$keys" || fail "matxfer ended with $?"
[ "$(records 'D:\ORVANE\CO1\IVJC')" -eq 0 ] || fail "transactions left pending"
[ "$(records 'D:\ORVANE\CO1\JCCURTRN')" -eq "$pending" ] || fail "not every transaction reached job cost"
grep -q "POSTING SESSION RECAP" output/LPT1.PRN || fail "no recap on the printer"

run vxprint --form "JOB COST INVOICE" --text invoices.txt
grep -q "VALLEY RIDGE CONSTRUCTION" invoices.txt || fail "the invoices lack the company"
grep -q "1001" invoices.txt || fail "invoice 1001 is not printed"
run vxprint --form "JOB COST INVOICE" --from 1001 --to 1001 --pdf inv.pdf
[ "$(head -c 5 inv.pdf)" = "%PDF-" ] || fail "no PDF"

# A first company: its lines from the command line, its first invoice on the default printer.
cd "$work"
unset ORV_CONFIG
run orvsetup install acct --company "SMITH BUILDERS INC" --address "12 MILL ROAD" >/dev/null
for f in ARJCHDR ARJCLIN; do
  ORV_CONFIG=$work/demo/orvane.toml run recutil dump "D:\\ORVANE\\CO1\\$f" \
    --layout "demo/layouts/$f.json" | grep '"invoice_number":"1001"' >"$f.jsonl"
  ORV_CONFIG=$work/acct/orvane.toml run recutil load "D:\\ORVANE\\CO1\\$f" "$f.jsonl" \
    --layout "acct/layouts/$f.json" >/dev/null
done
ORV_CONFIG=$work/acct/orvane.toml run vxprint --form "JOB COST INVOICE" --printer 1
grep -q "SMITH BUILDERS INC" lp-printed || fail "the first invoice lacks the company's name"
grep -q "1001" lp-printed || fail "the first invoice did not reach lp"
echo "demo_run: posted $pending transactions, printed the demo's invoices and a first company's"
