# Writes the Debian changelog of the package for the version in bench_version.h.
# Usage: cmake -DHEADER=... -DOUTPUT=... -DMAINTAINER=... -P WriteChangelog.cmake
cmake_minimum_required(VERSION 3.25)
file(STRINGS "${HEADER}" line REGEX "^#define BENCH_VERSION ")
string(REGEX REPLACE "^#define BENCH_VERSION \"(.*)\"$" "\\1" version "${line}")
# SOURCE_DATE_EPOCH, when set, fixes the date for a reproducible package.
string(TIMESTAMP date "%a, %d %b %Y %H:%M:%S +0000" UTC)
file(WRITE "${OUTPUT}" "fractal-bench (${version}) unstable; urgency=medium

  * Built from the project's sources, version ${version}.

 -- ${MAINTAINER}  ${date}
")
