// The file of table jobs under way: what a start reads back of it is what
// was written, a follow job's lines keep their numbers and waiters, and a
// damaged file or a job that would name a file outside the data folder gives
// nothing to act on.
#include "NSDeskClass.h"
#include "NSDishClass.h"
#include "NSServer.h"
#include "OfflineTestData.h"
#include "TableJobs.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace offline;

// One job of each kind goes through write and read and must compare equal. The second job leaves
// target and names unset, so empty fields are covered too.
TEST(TableJobsFile, WhatIsWrittenIsReadBack) {
    NSDeskClass from;
    from.m_strDeskID = QStringLiteral("A07");
    from.m_strDeskName = QString::fromUtf8("七号桌");
    // Two lines that differ in their number: this one has 57 and the waiter 1001, the other still
    // carries -1. Both have to come back that way and in this order.
    DishPtr numbered = line(QStringLiteral("101"), QString::fromUtf8("红烧肉"), 2, QStringLiteral("38"));
    numbered->m_iState = NSDishClass::kStateNew;
    numbered->m_struid = QStringLiteral("57");
    numbered->m_strUserID = QStringLiteral("1001");
    DishPtr fresh = line(QStringLiteral("103"), QString::fromUtf8("宫保鸡丁"), 1, QStringLiteral("28"));
    fresh->m_iState = NSDishClass::kStateNew;
    fresh->m_struid = QStringLiteral("-1");

    TableJobs::Job change;
    change.kind = TableJobs::Job::Change;
    change.deskId = QStringLiteral("A07");
    change.deskName = QString::fromUtf8("七号桌");
    change.bill = QStringLiteral("12");
    change.targetId = QStringLiteral("A08");
    // Markup characters and both kinds of quote, which would break the XML if a name were written
    // unescaped.
    change.targetName = QStringLiteral("A08 <&\"'>");
    change.request = QStringLiteral("1765800000000123");
    TableJobs::Job clear;
    clear.kind = TableJobs::Job::Clear;
    clear.deskId = QStringLiteral("V01");
    clear.bill = QStringLiteral("13");
    clear.request = QStringLiteral("7");
    const TableJobs::Job follow = TableJobs::follow(from, QStringLiteral("12"), {numbered, fresh});

    const QList<TableJobs::Job> jobs{change, clear, follow};
    EXPECT_EQ(TableJobs::read(TableJobs::write(jobs)), jobs);
    const QList<DishPtr> lines = TableJobs::linesOf(follow);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0]->m_struid, QStringLiteral("57"));
    EXPECT_EQ(lines[0]->m_strUserID, QStringLiteral("1001")) << "who numbered it goes with it";
    EXPECT_EQ(lines[1]->m_struid, QStringLiteral("-1"));
    EXPECT_EQ(lines[1]->m_strCaipName, QString::fromUtf8("宫保鸡丁"));
}

TEST(TableJobsFile, DamagedJobsAreNoneToActOn) {
    // Each job fails for its own reason: a path in the table id, which could lead out of the data
    // folder, an empty target for a change, an unknown kind, and lines that can't be unpacked. One
    // check covers all five, so a valid job must not be added to this text.
    EXPECT_TRUE(TableJobs::read("<quorvin><job kind=\"change\" desk=\"../A07\" bill=\"1\" target=\"A08\"/>"
                                "<job kind=\"clear\" desk=\"A01/..\" bill=\"1\"/>"
                                "<job kind=\"change\" desk=\"A07\" bill=\"1\" target=\"\"/>"
                                "<job kind=\"move\" desk=\"A07\" bill=\"1\"/>"
                                "<job kind=\"follow\" desk=\"A07\" bill=\"1\"><lines>@@@</lines><waiters/></job>"
                                "</quorvin>")
                    .isEmpty());
    // Text that isn't XML and empty input give an empty list as well, so a caller needs no
    // separate error path.
    EXPECT_TRUE(TableJobs::read("not a document").isEmpty());
    EXPECT_TRUE(TableJobs::read(QByteArray()).isEmpty());
}

TEST(TableJobsFile, ARequestNumberThatIsNoNumberIsDropped) {
    const QList<TableJobs::Job> jobs =
        TableJobs::read("<quorvin><job kind=\"clear\" desk=\"A01\" bill=\"1\" request=\"12x\"/></quorvin>");
    // Only the number is dropped, not the job: 12x is no number, yet the clearing of table A01 is
    // still under way and must not be forgotten.
    ASSERT_EQ(jobs.size(), 1);
    EXPECT_TRUE(jobs[0].request.isEmpty()) << "asked under none: the table's state decides";
}
