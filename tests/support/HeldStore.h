#pragma once

#include <QString>

class TestDatabase;

// Another program in the way of the one under test, from construction until release(): on the
// file it holds the write lock, so reads wait and then fail; on the server it cuts the test's
// connections as a restart of the server would (a cut needs no release).
class HeldStore
{
public:
    explicit HeldStore(TestDatabase& database);
    ~HeldStore();
    HeldStore(const HeldStore&) = delete;
    HeldStore& operator=(const HeldStore&) = delete;

    void release();

private:
    QString m_connection;
};
