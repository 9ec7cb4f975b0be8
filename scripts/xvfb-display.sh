# Sourced by the benchmark scripts that play on a virtual display of their own.

# lf_xvfb_start WxH: starts Xvfb at depth 24 on the first free display number
# from :90, sets $display and $xvfb (its process, for the caller's cleanup)
# and waits for its socket.
lf_xvfb_start() {
  local n
  display=""
  for n in $(seq 90 140); do
    if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then display=":$n"; break; fi
  done
  [ -n "$display" ] || { echo "no free X display number" >&2; exit 1; }
  Xvfb "$display" -screen 0 "${1}x24" -nolisten tcp >/dev/null 2>&1 &
  xvfb=$!
  for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.1; done
}
