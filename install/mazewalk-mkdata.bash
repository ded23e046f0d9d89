# bash completion for mazewalk-mkdata, the data tool: its options, folders
# for --out, maps and world folders for --check, PNG files for --icon, the
# icon's sizes.  Installed as share/bash-completion/completions/mazewalk-mkdata,
# where bash-completion loads it when the command is first completed.

_mazewalk_mkdata() {
    local cur=${COMP_WORDS[COMP_CWORD]} prev=""
    if [ "$COMP_CWORD" -gt 0 ]; then prev=${COMP_WORDS[COMP_CWORD - 1]}; fi
    local option=""
    # --option=VALUE arrives as "--option" "=" "VALUE" (or "--option" "=");
    # --option VALUE as two words.
    if [ "$cur" = "=" ]; then
        option=$prev
        cur=""
    elif [ "$prev" = "=" ] && [ "$COMP_CWORD" -gt 1 ]; then
        option=${COMP_WORDS[COMP_CWORD - 2]}
    elif [[ $prev == --* ]]; then
        option=$prev
    fi
    case $option in
        --out)
            compopt -o filenames 2>/dev/null
            mapfile -t COMPREPLY < <(compgen -d -- "$cur")
            return 0 ;;
        --check)
            compopt -o filenames 2>/dev/null
            mapfile -t COMPREPLY < <(compgen -f -- "$cur")
            return 0 ;;
        --icon)
            compopt -o filenames 2>/dev/null
            mapfile -t COMPREPLY < <(compgen -d -- "$cur"; compgen -f -X '!*.[pP][nN][gG]' -- "$cur")
            return 0 ;;
        --size)
            mapfile -t COMPREPLY < <(compgen -W "48 64 128 256" -- "$cur")
            return 0 ;;
        --seed)
            COMPREPLY=()
            return 0 ;;
    esac
    mapfile -t COMPREPLY < <(compgen -W "--out --seed --force --check --icon --size --help --version" -- "$cur")
    return 0
}
complete -F _mazewalk_mkdata mazewalk-mkdata
