#!/bin/bash
# scripts/install-deps.sh as the README describes it for the two commands: a
# missing package is installed with apt-get by root and with sudo apt-get by
# any other user; with nothing missing neither is called. dpkg-query, id,
# apt-get and sudo are stand-ins on the PATH that answer as asked and record
# their calls, so the machine is not changed.
# Usage: install-deps-test.sh SOURCE_DIR
set -euo pipefail
source=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"
cat >"$work/bin/dpkg-query" <<'EOF'
#!/bin/bash
[[ $VELM_MISSING == yes ]] && exit 1
printf 'install ok installed'
EOF
cat >"$work/bin/id" <<'EOF'
#!/bin/bash
echo "$VELM_UID"
EOF
cat >"$work/bin/apt-get" <<'EOF'
#!/bin/bash
echo "apt-get $1" >>"$VELM_CALLS"
EOF
cat >"$work/bin/sudo" <<'EOF'
#!/bin/bash
echo "sudo" >>"$VELM_CALLS"
exec "$@"
EOF
chmod +x "$work/bin/"*

# Runs the script with the uid and the missing state given; prints its calls.
calls() {
  local log=$work/calls
  rm -f "$log"
  touch "$log"
  VELM_UID=$1 VELM_MISSING=$2 VELM_CALLS=$log PATH="$work/bin:$PATH" "$source/scripts/install-deps.sh" >/dev/null
  tr '\n' ' ' <"$log"
}

failed=0
expect() {
  local got
  got=$(calls "$1" "$2")
  if [[ $got != "$3" ]]; then
    echo "uid $1, missing $2: expected calls '$3', got '$got'"
    failed=1
  fi
}
expect 0 yes "apt-get update apt-get install "
expect 1000 yes "sudo apt-get update sudo apt-get install "
expect 0 no ""
expect 1000 no ""
exit $failed
