#!/usr/bin/env bash
# kesactl's bash completion: what it offers for a table of half-typed command lines.
# Usage: bash_completion_test.sh COMPLETION_FILE
set -u
source "$1"

failures=0
# expect "WORDS BEFORE THE CURSOR|WORD UNDER THE CURSOR" "OFFERED WORDS"
expect() {
    local before=${1%|*} current=${1#*|}
    read -r -a COMP_WORDS <<< "$before"
    COMP_WORDS+=("$current")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    _kesactl
    local offered="${COMPREPLY[*]}"
    if [[ $offered != "$2" ]]; then
        echo "kesactl completion for '$before $current': offered '$offered', expected '$2'"
        failures=$((failures + 1))
    fi
}

expect "kesactl|" "status on off freq ps text monitor help"
expect "kesactl|st" "status"
expect "kesactl|o" "on off"
expect "kesactl|--a" "--address"
expect "kesactl|--" "--system --address --json --help"
expect "kesactl --address|" ""
expect "kesactl --address unix:path=/b|m" "monitor"
expect "kesactl status|" "--json"
expect "kesactl freq|" ""
expect "kesactl text|" ""

((failures == 0)) && echo "all completions as expected"
exit $((failures > 0))
