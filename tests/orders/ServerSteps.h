#pragma once
// Steps the end-to-end order tests take on the restaurant server the
// terminal talks to: a waiter's login and a table fetched and opened.

#include "NSDeskClass.h"
#include "NSServer.h"
#include "NSUserClass.h"

#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace serversteps {

// Waiter `id` logged in on the server with the demo password and made the
// current user; `name`, when given, is the name the terminal shows for it.
inline void logIn(const char* id, const std::optional<QString>& name = std::nullopt) {
    auto user = std::make_shared<NSUserClass>();
    user->m_strUserID = QString::fromUtf8(id);
    user->m_strPassword = QStringLiteral("1234");
    ASSERT_EQ(NSServer().login(*user), 0) << id;
    if (name) user->m_strUserName = *name;
    NSServer::setNowUser(user);
}

// Table `id` fetched from the server, opened for `guests` (0: left as the
// server has it) and made current.
inline DeskPtr openTable(const QString& id, int guests) {
    auto desk = std::make_shared<NSDeskClass>();
    desk->m_strDeskID = id;
    desk->m_strDeskName = id;
    EXPECT_TRUE(NSServer().XDeskDetail(*desk)) << qPrintable(id);
    if (guests > 0) {
        desk->m_iClientNum = guests;
        EXPECT_TRUE(NSServer().OpenDesk(*desk)) << qPrintable(id);
    }
    NSServer::setNowDesk(desk);
    return desk;
}

} // namespace serversteps
