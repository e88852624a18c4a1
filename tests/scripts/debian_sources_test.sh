#!/usr/bin/env bash
# The apt entries derived from a machine's Debian entry (scripts/debian_sources.sh), on apt source files
# of both formats as Debian writes them: the mirror and key of the enabled "deb ... bookworm" entry, and
# which types and suites are there already. Expected stanzas are written out by hand.
set -uo pipefail
source "$1"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
check() {
  local name=$1 expected=$2 actual=$3
  if [[ $expected == "$actual" ]]; then
    echo "ok   $name"
  else
    echo "FAIL $name"
    echo "  expected: $(printf '%q' "$expected")"
    echo "  actual:   $(printf '%q' "$actual")"
    failures=$((failures + 1))
  fi
}

# Debian 12's container image: deb822, a comment inside the stanza, security first in a file of its own.
cat >"$work/security.sources" <<'EOF'
Types: deb
URIs: http://security.example/debian-security
Suites: bookworm-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
cat >"$work/debian.sources" <<'EOF'
Types: deb
# a snapshot the image was made from
URIs: http://mirror.example/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
check "deb822: main mirror and key, not the security entry" \
  "$(printf 'Types: deb\nURIs: http://mirror.example/debian\nSuites: bookworm-backports\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg')" \
  "$(debian_sources_stanza deb bookworm-backports "$work/security.sources" "$work/debian.sources")"
check "deb822: several types and suites" \
  "$(printf 'Types: deb-src\nURIs: http://mirror.example/debian\nSuites: bookworm bookworm-updates\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg')" \
  "$(debian_sources_stanza deb-src "bookworm bookworm-updates" "$work/debian.sources")"

# Source entries for the suites the machine takes binaries from: the security suite stays on the
# security archive and its key, the others share the main mirror's stanza.
check "deb822: each suite on its own entry's mirror and key" \
  "$(printf 'Types: deb-src\nURIs: http://mirror.example/debian\nSuites: bookworm bookworm-updates\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n\nTypes: deb-src\nURIs: http://security.example/debian-security\nSuites: bookworm-security\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg')" \
  "$(debian_sources_stanza deb-src "bookworm bookworm-security bookworm-updates" "$work/security.sources" "$work/debian.sources")"

# A disabled stanza before the real one, field names in another case, several mirrors, no key, and an
# inline key whose armoured lines must not be read as fields.
cat >"$work/mixed.sources" <<'EOF'
Types: deb
URIs: http://disabled.example/debian
Suites: bookworm bookworm-proposed-updates
Components: main
Enabled: no

types: deb deb-src
uris: http://first.example/debian http://second.example/debian
suites: bookworm
components: main contrib

Types: deb
URIs: http://inline.example/debian
Suites: trixie
Components: main
Signed-By:
 -----BEGIN PGP PUBLIC KEY BLOCK-----
 Suites: bookworm
 .
 -----END PGP PUBLIC KEY BLOCK-----
EOF
check "deb822: disabled stanza skipped, first mirror, no key line without a key" \
  "$(printf 'Types: deb\nURIs: http://first.example/debian\nSuites: bookworm-backports\nComponents: main')" \
  "$(debian_sources_stanza deb bookworm-backports "$work/mixed.sources")"

# One-line format: options in brackets, spaced or not; a deb-src line and comments before.
cat >"$work/sources.list" <<'EOF'
# deb http://commented.example/debian bookworm main
deb-src http://src.example/debian bookworm main
deb http://security.example/debian-security bookworm-security main
deb [ arch=amd64 signed-by=/etc/apt/keyrings/debian.gpg ] http://spaced.example/debian/ bookworm main contrib
EOF
check "one-line: spaced options, the key taken from them" \
  "$(printf 'Types: deb\nURIs: http://spaced.example/debian/\nSuites: bookworm-backports\nComponents: main\nSigned-By: /etc/apt/keyrings/debian.gpg')" \
  "$(debian_sources_stanza deb bookworm-backports "$work/sources.list")"
check "one-line: a suite with no entry of its own goes on the release's mirror" \
  "$(printf 'Types: deb-src\nURIs: http://spaced.example/debian/\nSuites: bookworm bookworm-backports\nComponents: main\nSigned-By: /etc/apt/keyrings/debian.gpg\n\nTypes: deb-src\nURIs: http://security.example/debian-security\nSuites: bookworm-security\nComponents: main')" \
  "$(debian_sources_stanza deb-src "bookworm bookworm-security bookworm-backports" "$work/sources.list")"
cat >"$work/plain.list" <<'EOF'
deb [arch=amd64,i386 signed-by=/k.gpg] http://packed.example/debian bookworm main
EOF
check "one-line: packed options" \
  "$(printf 'Types: deb\nURIs: http://packed.example/debian\nSuites: bookworm-backports\nComponents: main\nSigned-By: /k.gpg')" \
  "$(debian_sources_stanza deb bookworm-backports "$work/plain.list")"
cat >"$work/bare.list" <<'EOF'
deb http://bare.example/debian bookworm main
EOF
check "one-line: no options, no key line" \
  "$(printf 'Types: deb\nURIs: http://bare.example/debian\nSuites: bookworm-backports\nComponents: main')" \
  "$(debian_sources_stanza deb bookworm-backports "$work/bare.list")"

# No enabled binary entry for bookworm: no stanza and one line saying why, whatever else is listed.
cat >"$work/source-only.list" <<'EOF'
# deb http://commented.example/debian bookworm main
deb-src http://src.example/debian bookworm main
deb http://security.example/debian-security bookworm-security main
EOF
: >"$work/empty.list"
for files in "$work/security.sources" "$work/source-only.list $work/security.sources" "$work/empty.list"; do
  # shellcheck disable=SC2086
  stanza=$(debian_sources_stanza deb bookworm-backports $files 2>"$work/err")
  status=$?
  check "no bookworm entry in $(basename -a $files | tr '\n' ' ')" \
    "1||1" "$status|$stanza|$(grep -c 'no enabled "deb ... bookworm" entry' "$work/err")"
done

# What is there already: by type and suite, disabled and commented entries not counted.
has() { debian_sources_has "$@" && echo yes || echo no; }
check "has: the types and suites listed" "yes yes yes yes yes" \
  "$(has deb bookworm-updates "$work/debian.sources") $(has deb-src bookworm "$work/mixed.sources") \
$(has deb-src bookworm "$work/sources.list") $(has deb bookworm-security "$work/sources.list") \
$(has deb trixie "$work/mixed.sources")"
check "has: other types, suites, disabled and commented entries" "no no no no no no" \
  "$(has deb-src bookworm "$work/debian.sources") $(has deb bookworm-backports "$work/debian.sources") \
$(has deb bookworm-backports "$work/sources.list") $(has deb-src bookworm-updates "$work/mixed.sources") \
$(has deb bookworm "$work/security.sources") $(has deb bookworm-proposed-updates "$work/mixed.sources")"
cat >"$work/backports.sources" <<'EOF'
Types: deb
URIs: http://mirror.example/debian
Suites: bookworm-backports
Components: main
EOF
check "has: an entry added beside" "yes" \
  "$(has deb bookworm-backports "$work/debian.sources" "$work/backports.sources")"

echo "$failures failed"
[[ $failures -eq 0 ]]
