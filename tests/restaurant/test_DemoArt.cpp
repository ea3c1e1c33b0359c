// The demo restaurant's pictures are drawn from the dish alone: a server
// process seeds the same bytes as this one draws, so every seed and every
// copy of one show the same pictures.
#include "DbPeek.h"
#include "DemoArt.h"
#include "ServerSuite.h"

class DemoArtOfTheServer : public ServerSuite<> {};

TEST_F(DemoArtOfTheServer, PicturesAreTheSameInEveryProcess) {
    struct Case {
        const char* name;
        const char* dish;
        DemoArt::Style style;
        int width, height;
    };
    const Case cases[] = {
        {"101T.BMP", "101", DemoArt::Style::Braised, 120, 90},
        {"903T.BMP", "903", DemoArt::Style::Tea, 120, 90},
        {"104.BMP", "104", DemoArt::Style::Fish, 400, 300},
    };
    for (const Case& c : cases) {
        const QByteArray stored = QByteArray::fromHex(
            dbValue(server->dbPath(),
                    QStringLiteral("SELECT hex(data) FROM file WHERE kind = 'picture' AND name = '%1'")
                        .arg(c.name))
                .toLatin1());
        const QByteArray drawn =
            DemoArt::dishPictures(QString::fromLatin1(c.dish), c.style, {QSize(c.width, c.height)}).value(0);
        EXPECT_EQ(stored.size(), drawn.size()) << c.name;
        EXPECT_TRUE(stored == drawn) << c.name << ": other pixels";
    }
}
