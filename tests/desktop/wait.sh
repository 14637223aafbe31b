# Sourced by the desktop tests. within SECONDS COMMAND...: runs COMMAND until it succeeds or SECONDS have passed
# (status 1 then). Every wait in these tests is for a condition; the limits are generous because the machine may
# be busy.
within() {
  local end=$((SECONDS + $1))
  shift
  until "$@"; do
    [ "$SECONDS" -lt "$end" ] || return 1
    sleep 0.05
  done
}
