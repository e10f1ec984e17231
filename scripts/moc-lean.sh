#!/bin/sh
# Runs moc without the compiler's own include folders. moc reads every header it can resolve, and
# the C++ standard library's headers cost most of its time while adding nothing to what it
# generates for our classes (measured: the same output, about a fifth of the time).
# Usage: moc-lean.sh <moc> <folders to leave out, colon-separated> <moc arguments...>
real="$1"
skip="$2"
shift 2
for arg; do
    shift
    case "$arg" in
    -I*)
        case ":$skip:" in
        *":${arg#-I}:"*) continue ;;
        esac
        ;;
    esac
    set -- "$@" "$arg"
done
exec "$real" "$@"
