#pragma once
// One real restaurant-server for all tests of a suite: started before the
// first, stopped after the last (it must exit cleanly), its log printed after
// any test that failed.

#include "ServerProcess.h"

#include <cstdio>
#include <gtest/gtest.h>

template <class Base = ::testing::Test> class ServerSuite : public Base {
protected:
    static void SetUpTestSuite() {
        server = new ServerProcess;
        ASSERT_TRUE(server->start()) << qPrintable(server->log());
    }
    static void TearDownTestSuite() {
        EXPECT_EQ(server->stop(), 0) << qPrintable(server->log());
        delete server;
        server = nullptr;
    }
    void TearDown() override {
        if (this->HasFailure()) std::fprintf(stderr, "server log:\n%s\n", qPrintable(server->log()));
        Base::TearDown();
    }

    static inline ServerProcess* server = nullptr;
};
