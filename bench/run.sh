#!/usr/bin/env bash
# Builds the program, writes the factory-sized benchmark database once (2,000 workers, 200 work
# types, 1,000,000 entries, 20,000 rewards and punishments, 1,000,000 change log lines), fills a throw-away PostgreSQL server
# of this machine with the same rows, runs every benchmark headless on both and writes the figures
# to bench/results.md.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
export QT_QPA_PLATFORM=offscreen

database=build/bench/factory/Qirvo.mdb
# Written anew when the schema or the demonstration rows changed since it was written.
stamp=$(cat src/core/Schema.cpp src/core/ChangeLogSchema.cpp src/core/TableDefinitions.cpp \
  src/core/tools/DemoDatabase.cpp bench/run.sh | sha1sum | cut -d' ' -f1)
if [ ! -f "$database" ] || [ "$(cat "$database.stamp" 2>/dev/null)" != "$stamp" ]; then
  mkdir -p "$(dirname "$database")"
  rm -f "$database"
  build/Qirvo/qirvo-makedemo "$database" --last-day 2026-11-30 --log-lines 1000000
  echo "$stamp" >"$database.stamp"
fi

factory=$(mktemp)
grid=$(mktemp)
trap 'rm -f "$factory" "$grid"' EXIT
# The server keeps its durable settings, so saving an entry costs what it costs a factory.
scripts/with-server.sh --durable bash -c '
  set -euo pipefail
  server="${QIRVO_TEST_SERVER:?the benchmark needs the PostgreSQL server packages}"
  build/src/core/qirvo-makedb --database "$server" >/dev/null
  build/Qirvo/qirvo-makedemo --database "$server" --last-day 2026-11-30 --log-lines 1000000
  # A server that has run for a while has vacuumed and analysed its tables.
  psql "$server" -q -c "vacuum analyze"
  build/bench/bench_factory "$0" "$1" "$server"' "$database" "$factory"
build/bench/bench_grid | tee "$grid"

{
  echo "# Benchmark figures"
  echo
  echo "Measured by \`bash bench/run.sh\` on $(date -u +%Y-%m-%d), $(nproc) CPUs ($(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | xargs))."
  echo "Database: 2,000 workers, 200 work types, 1,000,000 entries, 20,000 rewards and punishments,"
  echo "1,000,000 change log lines. Lists are timed until their first page is drawn on the screen."
  echo "Times are medians of repeated runs. \"file\" is the Qirvo.mdb file; \"server\" a PostgreSQL 15 server"
  echo "on the same machine (Unix socket, durable settings) holding the same rows. \"bare\" is the same"
  echo "statement prepared, bound and read with the store's own library alone (SQLite, libpq), the"
  echo "lower bound for this design; for the rate of eight workstations the ratio is bare over program."
  echo
  cat "$factory"
  echo
  echo "## A 200,000-row list in the grid"
  echo
  sed 's/^/    /' "$grid"
} > bench/results.md
echo "written: bench/results.md"
