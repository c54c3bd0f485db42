#!/usr/bin/env bash
# settings-for.sh TABLE RESULT LIST: writes to standard output a settings file that lists
# every file of LIST (one path a line, relative to the settings file), with the check
# table TABLE and the check result RESULT.
set -euo pipefail
awk -v table="$1" -v result="$2" '
  BEGIN {
    print "; The benchmark data set: every file of the list, in the same order."
    print "[File]"
    print "CheckTbl=" table
    print "Result=" result
    print "FilenameLength=40"
    print ""
    print "[Mode]"
    print "LocalFileTime=1"
    print ""
    print "[CheckSum]"
    print "Band=1024"
    print ""
    print "[CheckFiles]"
  }
  { print NR "=" $0 }
' "$3"
