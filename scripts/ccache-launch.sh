#!/bin/sh
# Compiler launcher: ccache with settings that let a fresh clone in another folder reuse the cache.
# The absolute test-folder definitions Qt's test module adds to every test compile are not used by
# the suites (no QFINDTESTDATA, no QTEST_MAIN), so they do not count.
root="$(cd "$(dirname "$0")/.." && pwd)"
export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=1
export CCACHE_IGNOREOPTIONS="-DQT_TESTCASE_BUILDDIR=* -DQT_TESTCASE_SOURCEDIR=*"
export CCACHE_SLOPPINESS="include_file_mtime,include_file_ctime,time_macros"
exec ccache "$@"
