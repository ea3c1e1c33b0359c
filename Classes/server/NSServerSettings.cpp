// The settings file "Orvex.ini" and the secret that is kept beside it.

#include "CredentialStore.h"
#include "NSLangueManager.h"
#include "NSServer.h"
#include "TextUtil.h"
#include "XMLDocument.h"
#include "XmlText.h"

#include <QFile>
#include <QSaveFile>

namespace {

// Moves the terminal's settings between NSServer's state and an XML file in the data folder, with
// the password going to the credential store instead. loadIni fills the state from the file, or
// from defaults when there is none, and writeINI writes the whole state back. The data path must
// be set before either runs, and a credential store of the caller's own before loadIni, which may
// already read or write the secret.
QString iniPath() { return NSServer::getDataPath() + QStringLiteral("/Orvex.ini"); }

// Used both when there is no file and when a file lacks the element, so the two cases agree.
constexpr int kDefaultOutTime = 30;
constexpr float kDefaultMid = 2.0f;
constexpr float kDefaultBig = 3.0f;

// A number element that is missing or holds no text keeps its default: a
// factor of 0 would price medium and large portions at nothing, and a
// time-out of 0 would give up on every reply at once.
bool hasValue(const xmlNode* root, const char* name) {
    const xmlNode* n = Xml::child(root, name);
    // Blank text counts as missing, but a written 0 does not: <outtime> </outtime> gives 30,
    // <outtime>0</outtime> gives 0.
    return n && !Xml::text(n).trimmed().isEmpty();
}

void setLanguage(const QString& name) {
    auto lm = NSServer::getLangueManager();
    // The name is read back from the manager for loading, so the language loaded is the one it
    // reports as current.
    lm->setNowLanguage(name);
    lm->loadLangue(lm->nowLanguage());
}

} // namespace

std::shared_ptr<CredentialStore> NSServer::getCredentialStore() {
    // Created on first use and then kept, so a secret written by writeINI is looked up in the same
    // store later.
    if (!s.credentialStore) s.credentialStore = std::make_shared<MemoryCredentialStore>();
    return s.credentialStore;
}

// Setting null makes the next getCredentialStore() call create a new memory store.
void NSServer::setCredentialStore(std::shared_ptr<CredentialStore> v) { s.credentialStore = std::move(v); }

void NSServer::loadEnc() { setEnc(QStringConverter::Utf8); }

void NSServer::loadIni() {
    const QString path = iniPath();
    // Without a file the defaults are only set in memory: nothing is written, and the credential
    // store is not asked.
    if (!QFile::exists(path)) {
        setSetDeskName(QStringLiteral(""));
        setSetUserName(QStringLiteral(""));
        setSetUserPassword(QStringLiteral(""));
        setIP(QStringLiteral(""));
        setIP2(QStringLiteral(""));
        setOutTime(kDefaultOutTime);
        setFMIDSTYLE(kDefaultMid);
        setFBIGSTYLE(kDefaultBig);
        setisCaiph(true);
        setIsLongSocket(false);
        setInterfaceType(2);
        setCanHeng(true);
        setIsShowTitleMoney(true);
        setLanguage(QStringLiteral("CHINESE.TXT"));
        setPort(kServerPort);
        return;
    }

    QByteArray bytes;
    QFile f(path);
    if (f.open(QIODevice::ReadOnly)) bytes = f.readAll();
    const Xml::Doc doc = XMLDocument(bytes);
    const xmlNode* root = Xml::root(doc);

    setSetDeskName(Xml::childText(root, "deskName"));
    setSetUserName(Xml::childText(root, "userName"));
    setIP(Xml::childText(root, "ip"));
    setIP2(Xml::childText(root, "ip2"));
    setOutTime(hasValue(root, "outtime") ? TextUtil::intValue(Xml::childText(root, "outtime")) : kDefaultOutTime);
    // Any non-zero number switches a flag on; writeINI itself writes just 1 or 0.
    setisCaiph(TextUtil::intValue(Xml::childText(root, "iscaiph")) != 0);
    setIsLongSocket(TextUtil::intValue(Xml::childText(root, "isLongSocket")) != 0);
    setFMIDSTYLE(hasValue(root, "FMIDSTYLE") ? TextUtil::floatValue(Xml::childText(root, "FMIDSTYLE")) : kDefaultMid);
    setFBIGSTYLE(hasValue(root, "FBIGSTYLE") ? TextUtil::floatValue(Xml::childText(root, "FBIGSTYLE")) : kDefaultBig);
    // loadState sets the interface type to 2 at its end, so at start-up the value read here does
    // not last.
    setInterfaceType(TextUtil::intValue(Xml::childText(root, "InterType")));
    setCanHeng(TextUtil::intValue(Xml::childText(root, "canheng")) != 0);
    setIsShowTitleMoney(TextUtil::intValue(Xml::childText(root, "isShowTitleMoney")) != 0);
    setLanguage(Xml::childText(root, "language"));

    // A file from before the credential store holds the password itself:
    // take it, move it into the store and rewrite the file at once, so the
    // password does not stay on disk in the clear.
    const QString filePassword = Xml::childText(root, "userPassword");
    if (!filePassword.isEmpty()) {
        // Must come before writeINI, which takes the password from the state. It also runs after
        // the settings above are set, because the rewrite replaces the whole file with what the
        // state holds.
        setSetUserPassword(filePassword);
        writeINI();
    } else {
        const QString stored = getCredentialStore()->readSecret(QString::fromLatin1(kUserPasswordSecret));
        // A null secret becomes an empty text, so the state holds a non-null password either way.
        setSetUserPassword(stored.isNull() ? QStringLiteral("") : stored);
    }
    // The port is fixed: it is neither read from the file nor written to it.
    setPort(kServerPort);
}

void NSServer::writeINI() {
    // The folder has to exist before the file can be opened in it.
    createDir();

    auto store = getCredentialStore();
    const QString secretName = QString::fromLatin1(kUserPasswordSecret);
    const QString password = getSetUserPassword();
    // The store is written before the file is replaced, so a stop in between leaves an old file's
    // password still readable there. An unchanged password is not written again; a null secret
    // equals an empty password, so that pair writes nothing.
    if (store->readSecret(secretName) != password) store->writeSecret(secretName, password);

    // Names and addresses are free text; an unescaped & or < would break the file for the next
    // load.
    const auto t = [](const QString& v) { return XmlText::escape(v); };
    const auto i = [](long long v) { return QString::number(v); };
    // Fixed notation with a point in any locale: 2.0f becomes "2.000000".
    const auto f = [](float v) { return QString::number(double(v), 'f', 6); };
    QString text;
    text.reserve(512);
    text += QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><quorvin>");
    text += QStringLiteral("<deskName>") + t(getSetDeskName()) + QStringLiteral("</deskName>");
    text += QStringLiteral("<userName>") + t(getSetUserName()) + QStringLiteral("</userName>");
    // Kept empty on purpose: loadIni takes any text here as a password still to be moved into the
    // store.
    text += QStringLiteral("<userPassword></userPassword>");
    text += QStringLiteral("<ip>") + t(getIp()) + QStringLiteral("</ip>");
    text += QStringLiteral("<ip2>") + t(getIp2()) + QStringLiteral("</ip2>");
    text += QStringLiteral("<outtime>") + i(getOutTime()) + QStringLiteral("</outtime>");
    text += QStringLiteral("<iscaiph>") + i(isCaiph() ? 1 : 0) + QStringLiteral("</iscaiph>");
    text += QStringLiteral("<isLongSocket>") + i(isLongSocket() ? 1 : 0) + QStringLiteral("</isLongSocket>");
    text += QStringLiteral("<FMIDSTYLE>") + f(getFMIDSTYLE()) + QStringLiteral("</FMIDSTYLE>");
    text += QStringLiteral("<FBIGSTYLE>") + f(getFBIGSTYLE()) + QStringLiteral("</FBIGSTYLE>");
    text += QStringLiteral("<InterType>") + i(getInterfaceType()) + QStringLiteral("</InterType>");
    text += QStringLiteral("<canheng>") + i(getCanHeng() ? 1 : 0) + QStringLiteral("</canheng>");
    text += QStringLiteral("<isShowTitleMoney>") + i(getIsShowTitleMoney() ? 1 : 0) +
            QStringLiteral("</isShowTitleMoney>");
    text += QStringLiteral("<language>") + t(getLangueManager()->nowLanguage()) + QStringLiteral("</language>");
    text += QStringLiteral("</quorvin>");

    // QSaveFile collects the text in a temporary file and replaces the old one on commit, so an
    // interrupted write leaves the previous settings whole.
    QSaveFile out(iniPath());
    if (!out.open(QIODevice::WriteOnly)) return;
    out.write(text.toUtf8());
    out.commit();
}
