#!/usr/bin/env bash
# Builds the program, writes the factory-sized benchmark database once (2,000 workers, 200 work
# types, 1,000,000 entries, 20,000 rewards and punishments, 1,000,000 change log lines) and the
# databases of the growth table (10,000 to 5,000,000 entries), fills a throw-away PostgreSQL server
# of this machine with the same rows, runs every benchmark headless on both and writes the figures
# to bench/results.md.
#   bash bench/run.sh          the committed figures
#   bash bench/run.sh --quick  for developers: the growth table up to 100,000 entries only
# QIRVO_BENCH_ONLY=day,worker,... measures only those figures of the main table (see FactoryBench.cpp).
set -euo pipefail
cd "$(dirname "$0")/.."
growth_sizes="10000 100000 1000000 5000000"
if [ "${1:-}" = --quick ]; then
  growth_sizes="10000 100000"
fi
scripts/setup.sh
export QT_QPA_PLATFORM=offscreen

database=build/bench/factory/Qirvo.mdb
# Written anew when the schema or the demonstration rows changed since it was written.
stamp=$(cat src/core/schema/*.cpp src/core/db/TableDefinitions.cpp \
  src/core/tools/DemoDatabase.cpp bench/run.sh | sha1sum | cut -d' ' -f1)
# Writes the file anew unless it was written from the same schema and rows: path, then makedemo's
# options.
write_once() {
  local path=$1
  shift
  if [ ! -f "$path" ] || [ "$(cat "$path.stamp" 2>/dev/null)" != "$stamp" ]; then
    mkdir -p "$(dirname "$path")"
    rm -f "$path"
    build/Qirvo/qirvo-makedemo "$path" --last-day 2026-11-30 "$@"
    echo "$stamp" >"$path.stamp"
  fi
}
write_once "$database" --log-lines 1000000
# The growth table's databases; its 1,000,000 are the main database's.
for size in $growth_sizes; do
  [ "$size" = 1000000 ] || write_once "build/bench/growth-$size/Qirvo.mdb" --entries "$size"
done

factory=$(mktemp)
grid=$(mktemp)
growth=$(mktemp)
import=$(mktemp)
trap 'rm -f "$factory" "$grid" "$growth" "$import"' EXIT
# The server keeps its durable settings, so saving an entry costs what it costs a factory.
scripts/with-server.sh --durable bash -c '
  set -euo pipefail
  server="${QIRVO_TEST_SERVER:?the benchmark needs the PostgreSQL server packages}"
  build/src/core/qirvo-makedb --database "$server" >/dev/null
  build/Qirvo/qirvo-makedemo --database "$server" --last-day 2026-11-30 --log-lines 1000000
  # A server that has run for a while has vacuumed and analysed its tables.
  psql "$server" -q -c "vacuum analyze"
  build/bench/bench_factory "$0" "$1" "$server"
  # The growth table: the same rows as its files in a database of the server each.
  sizes=()
  for size in $3; do
    if [ "$size" = 1000000 ]; then
      sizes+=("$size" "$0" "$server")
      continue
    fi
    grown="${server/\/qirvo\?/\/qirvo_$size?}"
    build/src/core/qirvo-makedb --database "$grown" >/dev/null
    build/Qirvo/qirvo-makedemo --database "$grown" --last-day 2026-11-30 --entries "$size"
    psql "$grown" -q -c "vacuum analyze"
    sizes+=("$size" "build/bench/growth-$size/Qirvo.mdb" "$grown")
  done
  build/bench/bench_growth "$2" "${sizes[@]}"' "$database" "$factory" "$growth" "$growth_sizes"
build/bench/bench_grid | tee "$grid"
# The import into an empty roster, made anew for each run.
rm -rf build/bench/import
mkdir -p build/bench/import
build/src/core/qirvo-makedb build/bench/import/Qirvo.mdb >/dev/null
scripts/with-server.sh --durable bash -c '
  set -euo pipefail
  build/src/core/qirvo-makedb --database "$QIRVO_TEST_SERVER" >/dev/null
  build/bench/bench_import "$0" "$QIRVO_TEST_SERVER"' build/bench/import/Qirvo.mdb | tee "$import"

{
  echo "# Benchmark figures"
  echo
  echo "Measured by \`bash bench/run.sh\` on $(date -u +%Y-%m-%d), $(nproc) CPUs ($(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | xargs))."
  echo "Database: 2,000 workers, 200 work types, 1,000,000 entries, 20,000 rewards and punishments,"
  echo "1,000,000 change log lines. Lists are timed until their first page is drawn on the screen."
  echo "Times are medians of repeated runs. \"file\" is the Qirvo.mdb file; \"server\" a PostgreSQL 15 server"
  echo "on the same machine (Unix socket, durable settings) holding the same rows. \"bare\" is the same"
  echo "statement prepared, bound and read with the store's own library alone (SQLite, libpq), or,"
  echo "where the note says so, a minimal program doing the same output: the floor of each figure. For"
  echo "the rate of eight workstations the ratio is bare over program."
  echo
  cat "$factory"
  echo
  echo "## Growth with the entries"
  echo
  echo "Each operation in a program of its own, on databases of 2,000 workers with 10,000 to 5,000,000"
  echo "entries (one a worker a working day back from 2026-11-30): the median time of its runs and the"
  echo "process's peak memory."
  echo
  cat "$growth"
  echo
  echo "## A roster of 100,000 workers imported"
  echo
  echo "A workbook of 100,000 workers (8 columns) read, every row checked, and written with its log line"
  echo "into an empty roster. The floor writes the same rows, with the same log lines, from one statement"
  echo "in which the store makes the rows itself."
  echo
  cat "$import"
  echo
  echo "## A 200,000-row list in the grid"
  echo
  sed 's/^/    /' "$grid"
} > bench/results.md
echo "written: bench/results.md"
