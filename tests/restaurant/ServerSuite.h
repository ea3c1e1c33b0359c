#pragma once
// A real restaurant-server for each test of a suite: started when the test's
// fixture is made (a fixture's own constructor may then seed its database),
// stopped when it goes (it must exit cleanly), its log printed after a test
// that failed. Each test has tables, bills and sessions no other test
// touched, whether ctest runs it in a process of its own or the whole
// program runs in one.

#include "ServerProcess.h"

#include <cstdio>
#include <gtest/gtest.h>

template <class Base = ::testing::Test> class ServerSuite : public Base {
protected:
    ServerSuite() : m_own(new ServerProcess) {
        server = m_own;
        EXPECT_TRUE(server->start()) << qPrintable(server->log());
    }
    ~ServerSuite() override {
        EXPECT_EQ(m_own->stop(), 0) << qPrintable(m_own->log());
        if (server == m_own) server = nullptr;
        delete m_own;
    }
    void TearDown() override {
        if (this->HasFailure()) std::fprintf(stderr, "server log:\n%s\n", qPrintable(server->log()));
        Base::TearDown();
    }

    // The running test's server.
    static inline ServerProcess* server = nullptr;

private:
    ServerProcess* m_own;
};
