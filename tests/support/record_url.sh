#!/bin/sh
# Stands in for the user's web browser under Wine: winebrowser runs this with
# the log file the test named and the URL being opened, and it only records.
printf '%s\n' "$2" >>"$1"
