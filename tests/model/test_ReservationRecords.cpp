/*
 * Checks what reservation and order records hold before anything fills them, and how a query is
 * sorted into web page or server query by its url. In the records an unset text is null rather
 * than empty, so code reading them can tell a missing value from one that was sent.
 */
#include "NSDingDClass.h"
#include "NSWebSearchConditionClass.h"
#include "NSYuDingClass.h"

#include <gtest/gtest.h>

TEST(NSYuDingClass, NewReservationHasEmptyListsAndNoTexts) {
    NSYuDingClass r;
    EXPECT_TRUE(r.m_DeskList.isEmpty());
    EXPECT_TRUE(r.m_DishList.isEmpty());
    EXPECT_TRUE(r.GuestName.isNull());
    EXPECT_EQ(r.clientNum, 0);
}

TEST(NSDingDClass, FieldsTheReplyDidNotCarryStayAbsent) {
    NSDingDClass e;
    e.m_strTotalPrice = QStringLiteral("0");
    const NSDingDClass withoutAmount;
    // A null total means no amount came; "0" is a real amount of zero.
    EXPECT_TRUE(withoutAmount.m_strTotalPrice.isNull());
    EXPECT_FALSE(e.m_strTotalPrice.isNull());
    EXPECT_EQ(withoutAmount.m_iState + withoutAmount.m_iOrderType + withoutAmount.m_iTogoType, 0);
}

TEST(NSWebSearchConditionClass, KindOfAQuery) {
    struct Case {
        bool hasUrl;
        const char* url;
        int type;
    } const cases[] = {
        {true, "http://reports.local/day", NSWebSearchConditionClass::kWebPage},
        {true, "https://x", NSWebSearchConditionClass::kWebPage},
        {true, "report_http_day", NSWebSearchConditionClass::kWebPage}, // anywhere in the url
        {true, "HTTP://X", NSWebSearchConditionClass::kServerQuery},     // case-sensitive
        {true, "daysales", NSWebSearchConditionClass::kServerQuery},
        {true, "", NSWebSearchConditionClass::kServerQuery},
        {false, "", NSWebSearchConditionClass::kWebPage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        // An absent url and an empty one differ: (false, "") is a web page, (true, "") a server
        // query, so hasUrl must be passed correctly.
        EXPECT_EQ(NSWebSearchConditionClass::TypeForUrl(c.hasUrl, QString::fromUtf8(c.url)), c.type);
    }
}
