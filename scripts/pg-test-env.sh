# Sourced by test.sh: starts the local PostgreSQL cluster and exports CIAP_TEST_PG_URL
# for the tests that run against it. Without PostgreSQL those tests skip.
if command -v pg_lsclusters >/dev/null 2>&1; then
    ver=$(pg_lsclusters -h 2>/dev/null | awk 'NR==1{print $1}')
    name=$(pg_lsclusters -h 2>/dev/null | awk 'NR==1{print $2}')
    if [ -n "$ver" ]; then
        pg_ctlcluster "$ver" "$name" start 2>/dev/null || true
        if [ "$(id -u)" -eq 0 ]; then pgsu() { su postgres -c "$*"; }; else pgsu() { sudo -u postgres sh -c "$*"; }; fi
        for i in $(seq 1 20); do pgsu "psql -Atqc 'select 1'" >/dev/null 2>&1 && break; sleep 0.5; done
        pgsu "psql -Atqc \"select 1 from pg_roles where rolname='ciap'\"" | grep -q 1 \
            || pgsu "psql -qc \"create role ciap login password 'ciap' createdb\""
        pgsu "psql -Atqc \"select 1 from pg_database where datname='ciap_test'\"" | grep -q 1 \
            || pgsu "psql -qc 'create database ciap_test owner ciap'"
        port=$(pg_lsclusters -h | awk 'NR==1{print $3}')
        export CIAP_TEST_PG_URL="postgresql://ciap:ciap@127.0.0.1:${port}/ciap_test"
        echo "PostgreSQL tests use $CIAP_TEST_PG_URL"
    fi
fi
