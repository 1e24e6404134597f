#!/usr/bin/env bash
# Stands in for sonaris in the checker's self-test. It takes sonaris's headless command
# line and acts out the scenario's "#" directives (comments to the real app):
#   #> TEXT        print TEXT on stdout          #! TEXT     print TEXT on stderr
#   #noeol TEXT    print TEXT without a newline  #exit N     exit with N at the end
#   #sleep S       sleep S seconds               #segv       die of SIGSEGV
#   #args          print DATA/AUDIO with the base names of --data-dir/--audio-out
#   #count         count the runs in the data dir and print RUNS N
#   #cat PATH      print a file, PATH relative to the data dir's parent (the work dir)
scenario="" data="" audio=""
while [ $# -gt 0 ]; do
  case "$1" in
    --headless) scenario=$2; shift 2 ;;
    --data-dir) data=$2; shift 2 ;;
    --audio-out) audio=$2; shift 2 ;;
    *) echo "fake_app: unknown argument '$1'" >&2; exit 64 ;;
  esac
done
if [ ! -r "$scenario" ]; then
  echo "fake_app: cannot read '$scenario'" >&2
  exit 2
fi
status=0
while IFS= read -r line || [ -n "$line" ]; do
  case "$line" in
    '#> '*) printf '%s\n' "${line#'#> '}" ;;
    '#! '*) printf '%s\n' "${line#'#! '}" >&2 ;;
    '#noeol '*) printf '%s' "${line#'#noeol '}" ;;
    '#exit '*) status=${line#'#exit '} ;;
    '#sleep '*) sleep "${line#'#sleep '}" </dev/null >/dev/null 2>&1 ;;
    '#segv') kill -SEGV $$ ;;
    '#args')
      if [ -n "$data" ]; then echo "DATA $(basename "$data")"; else echo "NODATA"; fi
      if [ -n "$audio" ]; then echo "AUDIO $(basename "$audio")"; else echo "NOAUDIO"; fi ;;
    '#count')
      if [ -z "$data" ]; then echo "RUNS -"; continue; fi
      mkdir -p "$data"
      n=$(cat "$data/runs" 2>/dev/null || echo 0)
      n=$((n + 1))
      echo "$n" > "$data/runs"
      echo "RUNS $n" ;;
    '#cat '*) [ -n "$data" ] && cat "$(dirname "$data")/${line#'#cat '}" ;;
  esac
done < "$scenario"
exit "$status"
