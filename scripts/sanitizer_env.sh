# The sanitizers' run-time options, sourced by scripts/sanitize.sh and
# scripts/fuzz.sh: the first report ends the process with a failing exit code,
# and only the system libraries' own noise is suppressed (scripts/*.supp).
supp=$(realpath "$(dirname "${BASH_SOURCE[0]}")")
export ASAN_OPTIONS=halt_on_error=1:abort_on_error=0:exitcode=23:detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1
export LSAN_OPTIONS=suppressions=$supp/lsan.supp:print_suppressions=0:exitcode=23
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1:exitcode=23
unset supp
