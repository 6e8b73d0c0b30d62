#!/usr/bin/env bash
# Builds the Debian package from the CI build, installs it with apt-get as a user would,
# and runs the installed programs from their installed paths.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build/ci

sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive

rm -f "$build"/tarem-service_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/tarem-service_*.deb)
echo "Package: $deb"
dpkg-deb --field "$deb" Depends

# Debian's own checks of the package: no error and no warning. The overrides the package
# ships (usr/share/lintian/overrides) give their reason; lintian shows them as "O:" lines.
# It runs as the build's user; as root it only says that it should not.
lintian_output=$(lintian --pedantic --show-overrides "$deb" 2>&1 | grep -v '^running with root privileges' || true)
[ -z "$lintian_output" ] || echo "$lintian_output"
if grep -q '^[EW]: ' <<<"$lintian_output"; then
  echo "lintian finds errors or warnings in $deb" >&2
  exit 1
fi

# A package of the same version installed earlier would be kept as it is: remove it first.
if dpkg-query -W -f='${Status}' tarem-service 2>/dev/null | grep -q 'install ok installed'; then
  "${sudo_cmd[@]}" apt-get remove -y -qq tarem-service >/dev/null
fi
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "./$deb" >/dev/null

version=$(sed -n 's/^project(.*VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
for program in tarem-service tarem-panel-sim; do
  path=/usr/bin/$program
  "$path" --help | head -n 1
  [ "$("$path" --version)" = "$program $version" ] || {
    echo "$path --version does not print \"$program $version\"" >&2
    exit 1
  }
done
for file in /usr/share/applications/tarem-service.desktop \
            /usr/share/icons/hicolor/scalable/apps/tarem-service.svg \
            /usr/share/bash-completion/completions/tarem-cli \
            /usr/share/doc/tarem-service/copyright \
            /usr/share/doc/tarem-service/changelog.Debian.gz; do
  [ -f "$file" ] || { echo "missing $file" >&2; exit 1; }
done

# Every file the installed README links to is installed beside it.
doc=/usr/share/doc/tarem-service
for link in $(grep -o '](docs/[^)]*)' "$doc/README.md" | sed 's/^](//; s/)$//'); do
  [ -f "$doc/$link" ] || { echo "README links to $link, which is not installed" >&2; exit 1; }
done

# Every program's manual page is installed and man renders it without a warning (groff's
# and man's own, as lintian asks them).
for program in tarem-service tarem-cli tarem-panel-sim; do
  page=/usr/share/man/man1/$program.1.gz
  [ -f "$page" ] || { echo "missing $page" >&2; exit 1; }
  warnings=$(MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || { echo "man $page: $warnings" >&2; exit 1; }
  MANWIDTH=80 man -l "$page" 2>/dev/null | grep -q "^NAME" || {
    echo "man $page renders no NAME" >&2
    exit 1
  }
done
# The installed completion loads in bash and completes the verbs.
verbs=$(bash -c 'source /usr/share/bash-completion/completions/tarem-cli
  COMP_WORDS=(tarem-cli st); COMP_CWORD=1; _tarem_cli; echo "${COMPREPLY[*]}"')
[ "$verbs" = status ] || { echo "the installed completion gives '$verbs' for 'st'" >&2; exit 1; }

# The installed window starts, finds the installed simulator for its demo panel and draws
# its pages after a status read (offscreen, no display needed). It names the sample firmware
# image it wrote for the demo; any other line of its own is a complaint.
shots=$(mktemp -d)
trap 'rm -rf "$shots"' EXIT
chmod 0700 "$shots"
complaints=$(XDG_RUNTIME_DIR="$shots" /usr/bin/tarem-service --demo --screenshot "$shots/pages" 2>&1 \
  | grep '^tarem-service:' | grep -v 'a firmware image for' || true)
[ -z "$complaints" ] || { echo "$complaints" >&2; exit 1; }
[ "$(ls "$shots"/pages/*.png | wc -l)" -eq 6 ] || { echo "the installed window drew no pages" >&2; exit 1; }
echo "Package installed and its programs run."
