#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
# The store's tests also run against a throwaway PostgreSQL server, which must be there.
export GPL_TEST_PG_REQUIRED=1
scripts/with-postgres.sh bash -c 'cd build && ctest --output-on-failure --timeout 600'
