#!/usr/bin/env bash
# The one place that installs Debian packages: every script that needs one comes here.
# Installs the named packages that are not installed yet, with apt-get (through sudo when
# not root); does nothing when all are there.
#   scripts/install-packages.sh <package>...
#
# The package lists are fetched (apt-get update) only when they are needed: when a missing
# package has no candidate in the lists this machine has (a fresh machine has none), or
# when an install from the present lists fails (they are out of date). Once fetched, the
# lists serve every later call, so a fresh machine fetches them once; TALVEN_APT_UPDATED
# tells the scripts started below this one that it happened in this run.
set -euo pipefail
missing=()
for p in "$@"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ "${#missing[@]}" -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"

update() {
  [ -n "${TALVEN_APT_UPDATED:-}" ] && return 1
  $sudo apt-get update -qq
  export TALVEN_APT_UPDATED=1
}
install() {
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}
has_candidate() {
  local candidate
  candidate="$(apt-cache policy "$1" 2>/dev/null | awk '/Candidate:/ { print $2 }')"
  [ -n "$candidate" ] && [ "$candidate" != "(none)" ]
}

for p in "${missing[@]}"; do
  if ! has_candidate "$p"; then
    update || true
    break
  fi
done
install || { update && install; }
