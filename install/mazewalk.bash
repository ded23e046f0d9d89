# bash completion for mazewalk: its options, the values of those that take
# a word, file names for those that take a file, and folders for WORLD.
# Installed as share/bash-completion/completions/mazewalk, where
# bash-completion loads it when mazewalk is first completed.

_mazewalk() {
    local cur=${COMP_WORDS[COMP_CWORD]} prev=""
    if [ "$COMP_CWORD" -gt 0 ]; then prev=${COMP_WORDS[COMP_CWORD - 1]}; fi
    local option="" value=""
    # --option=VALUE arrives as "--option" "=" "VALUE" (or "--option" "=").
    if [ "$cur" = "=" ]; then
        option=$prev
        cur=""
    elif [ "$prev" = "=" ] && [ "$COMP_CWORD" -gt 1 ]; then
        option=${COMP_WORDS[COMP_CWORD - 2]}
    fi
    value=$cur
    case $option in
        --video)
            mapfile -t COMPREPLY < <(compgen -W "window terminal headless" -- "$value")
            return 0 ;;
        --terminal)
            mapfile -t COMPREPLY < <(compgen -W "symbols sixel kitty" -- "$value")
            return 0 ;;
        --fps)
            mapfile -t COMPREPLY < <(compgen -W "0 20 35 60" -- "$value")
            return 0 ;;
        --keys | --record)
            compopt -o filenames 2>/dev/null
            mapfile -t COMPREPLY < <(compgen -f -- "$value")
            return 0 ;;
        --screenshot)
            compopt -o filenames 2>/dev/null
            mapfile -t COMPREPLY < <(compgen -d -- "$value"; compgen -f -X '!*.[pP][nN][gG]' -- "$value")
            return 0 ;;
        --movie)
            compopt -o filenames 2>/dev/null
            mapfile -t COMPREPLY < <(compgen -d -- "$value"; compgen -f -X '!*.[gG][iI][fF]' -- "$value")
            return 0 ;;
    esac
    if [[ $cur == -* ]]; then
        local valued="--video= --terminal= --fps= --keys= --record= --screenshot= --movie="
        mapfile -t COMPREPLY < <(compgen -W "$valued --fullscreen --help --version -h" -- "$cur")
        # An option that takes a value gets its "=" and no space after it.
        if [[ " ${COMPREPLY[*]} " == *"= "* ]]; then compopt -o nospace 2>/dev/null; fi
        return 0
    fi
    # WORLD: a folder.
    compopt -o filenames 2>/dev/null
    mapfile -t COMPREPLY < <(compgen -d -- "$cur")
    return 0
}
complete -F _mazewalk mazewalk
