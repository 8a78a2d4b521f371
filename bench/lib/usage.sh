# Sourced by the scripts in bench/ before they do anything: their --help and
# their usage errors. The usage text is the script's opening comment.

# Prints the opening comment of the running script, without the comment marks.
usage() { sed -n '2,/^[^#]/{/^#/{s/^# \{0,1\}//;p;}}' "$0"; }

# usage_error REASON: the reason and the usage on standard error, exit status 2.
usage_error() {
    echo "$(basename "$0"): $1" >&2
    usage >&2
    exit 2
}

# check_arguments MIN MAX "$@": -h or --help prints the usage and ends the
# script with status 0; any other word beginning with "-" (a negative number
# aside), fewer than MIN or more than MAX arguments are usage errors.
check_arguments() {
    min=$1 max=$2
    shift 2
    for argument in "$@"; do
        case $argument in
            -h | --help) usage; exit 0 ;;
        esac
    done
    for argument in "$@"; do
        case $argument in
            -[0-9]*) ;;
            -*) usage_error "unknown option $argument" ;;
        esac
    done
    [ $# -ge "$min" ] || usage_error "missing argument"
    [ $# -le "$max" ] || usage_error "too many arguments"
}
