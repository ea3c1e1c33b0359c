#pragma once
// The tablet's state and jobs, not a server: the restaurant server is the
// program in restaurant/. NSServer is a static facade of the tablet's
// process-wide values (settings, the menu database, the table map, the
// current table and waiter), read and written through get/is/set
// operations, and throw-away worker objects whose instance operations are
// the tablet's jobs: the requests it sends the restaurant server, the sync,
// the file operations and the sound player. All class-level values live in
// one State struct so tests can reset the whole state between cases.

#include <QList>
#include <QString>
#include <QStringConverter>
#include <QVariant>
#include <functional>
#include <future>
#include <memory>
#include <optional>

#include "BillPreview.h"
#include "DataFolder.h"
#include "DishMenuLookup.h"
#include "FilesTogether.h"
#include "ModelTypes.h"
#include "NSLangueManager.h"
#include "PortionFactors.h"
#include "ReplyParser.h"
#include "SoldOutList.h"

class NSCaipDBClass;
class NSTcpNet;
class NSCplbTreeClass;
class NSATreeClass;
class NSDeskClass;
class NSDishClass;
class NSUserClass;
class ScreenHost;
class ServerLink;
class CredentialStore;
class DeletedLines;
class TableOrder;
class NSYuDingClass;

class NSServer {
public:
    static constexpr int kServerPort = 7992;

    struct State {
        // Settings
        QString ip, ip2;
        int port = 0;
        int outtime = 0;
        bool isCaiph = false;
        bool isLongSocket = false;
        float FMIDSTYLE = 0.0f;
        float FBIGSTYLE = 0.0f;
        int interfacetype = 0;
        bool canHeng = false;
        bool isShowTitleMoney = false;
        QString setDeskName, setUserName, setUserPassword;
        // The server host of the demo configuration (no addresses set).
        QString defaultHost = QStringLiteral("127.0.0.1");
        // Interfaces that count as Wi-Fi, comma-separated; empty: any
        // non-loopback interface. A set check replaces the interface query.
        QString wifiInterfaces;
        std::function<bool()> wifiCheck;
        // Server-pushed
        bool isShowBigMoney = true;
        bool canChooseDesk = true;
        QString jtNO;
        // Folders and text encoding
        QStringConverter::Encoding enc = QStringConverter::Utf8;
        QString docPath, temPath, dataPath, caippicPath, skinsPath, mediaPath;
        // Identity
        QString mac;
        // Shared objects
        std::shared_ptr<NSCaipDBClass> caipDB;
        std::shared_ptr<NSTcpNet> tcp;
        ScreenHost* rootController = nullptr; // not owned
        std::shared_ptr<NSCplbTreeClass> useCplbTree;
        QString welShowFormName;
        std::shared_ptr<NSATreeClass> desks;
        // Flags
        bool isHengB = false;
        bool canR = true;
        bool mustShu = false;
        bool mustHeng = false;
        bool isSend = false;
        bool isSendClose = false;
        bool isWaiterUser = false;
        // Current table, user and working lists
        DeskPtr nowDesk;
        std::shared_ptr<NSUserClass> user;
        std::shared_ptr<QList<DeskPtr>> deskArray;
        std::shared_ptr<DeletedLines> rubbishs;
        std::shared_ptr<QList<DishPtr>> caipCopys;
        QString copyDeskId;
        std::shared_ptr<NSLangueManager> langueManager;
        // Secrets of the settings (the preset waiter password)
        std::shared_ptr<CredentialStore> credentialStore;
        // Where application resources are looked up (tests point it at a folder)
        QString resourceRoot = QStringLiteral(":/");
        // The tablet's persistent device identifier (NSServerLogin.cpp)
        QString deviceId;
    };

    // Back to the initial values of a fresh process (tests).
    static void resetState();
    static State& state();

    // ---- Settings ----
    static QString getIp() { return s.ip; }
    static void setIP(const QString& v) { s.ip = v; }
    static QString getIp2() { return s.ip2; }
    static void setIP2(const QString& v) { s.ip2 = v; }
    static int getPort() { return s.port; }
    static void setPort(int v) { s.port = v; }
    static int getOutTime() { return s.outtime; }
    static void setOutTime(int v) { s.outtime = v; }
    static bool isCaiph() { return s.isCaiph; }
    static void setisCaiph(bool v) { s.isCaiph = v; }
    static bool isLongSocket() { return s.isLongSocket; }
    static void setIsLongSocket(bool v) { s.isLongSocket = v; }
    static float getFMIDSTYLE() { return s.FMIDSTYLE; }
    static void setFMIDSTYLE(float v) { s.FMIDSTYLE = v; }
    static float getFBIGSTYLE() { return s.FBIGSTYLE; }
    static void setFBIGSTYLE(float v) { s.FBIGSTYLE = v; }
    static PortionFactors getPortionFactors() { return {s.FMIDSTYLE, s.FBIGSTYLE}; }
    static int getInterfaceType() { return s.interfacetype; }
    static void setInterfaceType(int v) { s.interfacetype = v; }
    static bool getCanHeng() { return s.canHeng; }
    static void setCanHeng(bool v) { s.canHeng = v; }
    static bool getIsShowTitleMoney() { return s.isShowTitleMoney; }
    static void setIsShowTitleMoney(bool v) { s.isShowTitleMoney = v; }
    static QString getSetDeskName() { return s.setDeskName; }
    static void setSetDeskName(const QString& v) { s.setDeskName = v; }
    static QString getSetUserName() { return s.setUserName; }
    static void setSetUserName(const QString& v) { s.setUserName = v; }
    static QString getSetUserPassword() { return s.setUserPassword; }
    static void setSetUserPassword(const QString& v) { s.setUserPassword = v; }
    static QString getDefaultHost() { return s.defaultHost; }
    static void setDefaultHost(const QString& v) { s.defaultHost = v; }
    static QString getWifiInterfaces() { return s.wifiInterfaces; }
    static void setWifiInterfaces(const QString& v) { s.wifiInterfaces = v; }
    static std::function<bool()> getWifiCheck() { return s.wifiCheck; }
    static void setWifiCheck(std::function<bool()> v) { s.wifiCheck = std::move(v); }
    // Wi-Fi is up: the injected check when one is set, otherwise an
    // interface that is up with an IPv4 address (among those named, when
    // the settings name some).
    static bool isWifiConnection();

    // ---- Server-pushed ----
    static bool getIsShowBigMoney() { return s.isShowBigMoney; }
    static void setIsShowBigMoney(bool v) { s.isShowBigMoney = v; }
    static bool getCanChooseDesk() { return s.canChooseDesk; }
    static void setCanChooseDesk(bool v) { s.canChooseDesk = v; }
    static QString getJtNO() { return s.jtNO.isNull() ? QStringLiteral("0") : s.jtNO; }
    static void setJtNO(const QString& v) { s.jtNO = v; }

    // ---- Folders and text encoding ----
    static QStringConverter::Encoding getEnc() { return s.enc; }
    static void setEnc(QStringConverter::Encoding v);
    static QString getDocPath() { return s.docPath; }
    static void setDocPath(const QString& v) { s.docPath = v; }
    static QString getTemPath() { return s.temPath; }
    static void setTemPath(const QString& v) { s.temPath = v; }
    static QString getDataPath() { return s.dataPath; }
    static void setDataPath(const QString& v) { s.dataPath = v; }
    static QString getCaippicPath() { return s.caippicPath; }
    static void setCaippicPath(const QString& v) { s.caippicPath = v; }
    static QString getSkinsPath() { return s.skinsPath; }
    static void setSkinsPath(const QString& v);
    static QString getMediaPath() { return s.mediaPath; }
    static void setMediaPath(const QString& v) { s.mediaPath = v; }

    // ---- Identity ----
    static QString getMacAdr() { return s.mac; }
    static void setMacAdr(const QString& v) { s.mac = v; }

    // ---- Shared objects ----
    static std::shared_ptr<NSCaipDBClass> getCaipDB() { return s.caipDB; }
    static void setCaipDB(std::shared_ptr<NSCaipDBClass> v) { s.caipDB = std::move(v); }
    // What order lines read of the current menu database (tastes, methods,
    // extra units); it keeps that database alive.
    static std::shared_ptr<const DishMenuLookup> getMenuLookup();
    // Today's sold-out list: the current menu database's.
    static SoldOutList getSoldOut();
    static std::shared_ptr<NSTcpNet> getTcp() { return s.tcp; }
    static void setTcp(std::shared_ptr<NSTcpNet> v) { s.tcp = std::move(v); }
    // The terminal as the exchanges see it (TerminalLink): every request
    // and connection of the program is made over it.
    static ServerLink& link();
    static ScreenHost* getRootController() { return s.rootController; }
    // A notice on the root's screen, when there is one. The settings screen's
    // notices go this way too, so they keep their order with the sync's.
    static void showToast(const QString& text);
    static void setRootController(ScreenHost* v) { s.rootController = v; }
    static std::shared_ptr<NSCplbTreeClass> getUseCplbTree() { return s.useCplbTree; }
    static void setUseCplbTree(std::shared_ptr<NSCplbTreeClass> v) { s.useCplbTree = std::move(v); }
    static QString getWelShowFormName() { return s.welShowFormName; }
    static void setWelShowFormName(const QString& v) { s.welShowFormName = v; }
    static std::shared_ptr<NSATreeClass> getDesks() { return s.desks; }
    static void setDesks(std::shared_ptr<NSATreeClass> v) { s.desks = std::move(v); }
    // Builds the table map from "ssdept.dat" and "zuot.dat"; with a
    // "deskstate" reply the tables take its states, and with addOffline (and
    // a reply) the offline tables follow (NSServerTableMap.cpp).
    static void loadDesks(const std::optional<QString>& reply, bool addOffline);

    // ---- Flags ----
    static bool getIsHengB() { return s.isHengB; }
    static void setIsHengB(bool v) { s.isHengB = v; }
    static bool getCanR() { return s.canR; }
    static void setCanR(bool v) { s.canR = v; }
    static bool isMustShu() { return s.mustShu; }
    static void setMustShu(bool v);
    static bool isMustHeng() { return s.mustHeng; }
    static void setMustHeng(bool v);
    static bool isSend() { return s.isSend; }
    static void setIsSend(bool v) { s.isSend = v; }
    static bool isSendClose() { return s.isSendClose; }
    static void setIsSendClose(bool v) { s.isSendClose = v; }
    static bool isWaiterUser() { return s.isWaiterUser; }
    static void setIsWaiterUser(bool v) { s.isWaiterUser = v; }

    // ---- Current table, user and working lists ----
    // (NSServerDesks.cpp) The current table; never null: without one the first
    // offline table, or a new empty one appended to the offline list.
    static DeskPtr getNowDesk();
    // Makes the table current; a server table (id not "") that was not
    // current already takes the unsent lines saved for it.
    static void setNowDesk(DeskPtr desk);
    // Makes a table current again as it is, without taking again the saved
    // lines it holds already: for a table that was current before (a choice
    // taken back). Lines its file gained meanwhile join it.
    static void restoreNowDesk(DeskPtr desk);
    // The current user; an empty one when nobody has logged in.
    static std::shared_ptr<NSUserClass> getNowUser();
    // The id of the waiter logged in now.
    static QString nowUserId();
    static void setNowUser(std::shared_ptr<NSUserClass> user);
    // The offline list (tables with id ""); created empty on first use.
    static std::shared_ptr<QList<DeskPtr>> getOutDesk();
    static void setOutDesk(std::shared_ptr<QList<DeskPtr>> list);
    // An offline table that holds nothing to come back to: no line, no
    // guests, no remark, nothing on its deleted list. The pickers do not
    // offer it and the offline file does not keep it.
    static bool isEmptyOutDesk(const DeskPtr& desk);
    // The offline tables the pickers offer, in the list's order: those not
    // empty. A picker's k-th offline entry is the k-th of them (the list
    // dialog writes its marks over the entries' m_uint).
    static QList<DeskPtr> offeredOutDesks();
    // A new empty offline table becomes current (the next party after a
    // clear, a new offline order); the empty ones it replaces leave the list.
    static DeskPtr startOutDesk();
    // The lines taken off the current table unsent (of the given table) by
    // the party at it, which only that party takes back; created empty on
    // first use (DeletedLines).
    static std::shared_ptr<QList<DishPtr>> getRubbishs();
    static std::shared_ptr<QList<DishPtr>> getRubbishs(const DeskPtr& desk);
    // The party at the table has left it (cleared): its deleted lines go.
    static void endRubbishs(const DeskPtr& desk);
    // A table change: each table's party takes its deleted lines along.
    static void swapRubbishs(const QString& deskId, const QString& otherId);
    // The current table's order, the one writer of its lines (TableOrder).
    static TableOrder nowOrder();
    // The copied lines; created empty on first use.
    static std::shared_ptr<QList<DishPtr>> getCaipCopys();
    // The language table the program speaks (langText), reading the skin
    // folder and the resources of the state; made at first use.
    static std::shared_ptr<NSLangueManager> getLangueManager();
    // Where the state's language files are: its skin folder and resources.
    static NSLangueManager::Folders languageFolders();
    static QString getCopyDeskId() { return s.copyDeskId; }
    static void setCopyDeskId(const QString& v) { s.copyDeskId = v; }
    static void releaseStatic();

    // ---- Offline store (NSServerOffline.cpp) ----
    // "OUTDESK.ATD", and "<id>.ATD" of a server table: empty for an id that
    // is not a plain file name, which names no file.
    static QString outDeskPath();
    static QString deskFilePath(const QString& deskId);
    static void loadOutDesk();
    static void saveOutDesk();
    static void saveSelectDish(const DeskPtr& desk);
    static void saveNowDesk();
    // After every change of the current table's lines: the offline list for
    // an offline table, the table's own file for a server table.
    static void saveSelectDish();
    // Lines moved between tables: the tables' files (and the offline tables
    // file when `withOutDesk`) saved as one (FilesTogether), so a stop
    // between them neither loses the lines nor leaves them under both.
    static void saveTogether(const QList<DeskPtr>& desks, bool withOutDesk = false);
    // The files of the tables (each its order file and waiters file) and,
    // with `withOutDesk`, the offline tables file, as changes to save as one.
    static QList<FilesTogether::Change> filesOf(const QList<DeskPtr>& desks, bool withOutDesk = false);
    static QList<FilesTogether::Change> filesOf(const NSDeskClass& desk);
    static bool saveTogether(const QList<FilesTogether::Change>& files);
    // A table's saved lines as they lie on disk, nothing settled: for a table
    // no screen shows. `linesBill` receives whose lines they are.
    static DeskPtr savedDesk(const QString& deskId, const QString& deskName = QString());
    // Reads a table's order file from `bytes` (those at `path`, or about to
    // be written there) into `desk`, with its waiters and whose lines they
    // are; false for bytes that are no order file.
    static bool readSavedInto(const QString& path, const QByteArray& bytes, NSDeskClass& desk);
    // The bill a table's order file says its lines were ordered for.
    static QString savedLinesBill(const QString& deskId);
    // Appends the table's saved lines. After a read of the table, saved lines
    // of a party that has left it go with that party (PartyLines).
    static void loadSelectDish(const DeskPtr& desk);
    static void loadNowDesk();
    static void delSaveDish(const QString& deskId);

    // The path of an application resource (compiled in as a Qt resource).
    static QString resourcePath(const QString& name) { return s.resourceRoot + name; }
    // Tests: resources from a folder ("/path/"); ":/" is the program's own.
    static void setResourceRoot(const QString& root);

    // ---- Settings file and secrets (NSServerSettings.cpp) ----
    // Name of the preset waiter password in the credential store.
    static constexpr const char* kUserPasswordSecret = "SetUserPassword";
    // The store of secrets; an in-memory one until the program installs its own.
    static std::shared_ptr<CredentialStore> getCredentialStore();
    static void setCredentialStore(std::shared_ptr<CredentialStore> v);
    static void loadEnc();
    static void loadIni();
    static void writeINI();

    // ---- Administrator code (NSServerAdmin.cpp) ----
    // The local administrator's code: 4 digits kept in the credential store
    // (never in a file, never shown), "3749" until one is set.
    static constexpr const char* kAdminCodeSecret = "AdminCode";
    static constexpr const char* kDefaultAdminCode = "3749";
    static QString getAdminCode();
    // NO, and the code stays, for a text that is not 4 digits.
    static bool setAdminCode(const QString& code);
    // The description the local administrator's user carries.
    static QString adminUserDesc();
    // The local administrator: that description and the code as user name.
    static bool isAdminUser(const NSUserClass& user);

    // ---- Start-up loading (NSServerStartup.cpp) ----
    // The documents folder is the application's data location.
    static void loadPath();
    // The same with a documents folder of the caller's (tests).
    static void loadPath(const QString& docPath);
    static void createDir();
    // The terminal identifier keys every protected file the tablet keeps, so
    // it is chosen once per data folder and kept there ("terminal.id"): read
    // back when present; otherwise the one already set, else `firstStart`'s
    // (the hardware address), else the device identifier when that gives
    // none, which is then kept. Runs after createDir, before anything
    // protected is read.
    static void loadTerminalId(const std::function<QString()>& firstStart = {});
    // A new menu database from the data files; it keeps the sold-out list of
    // the one it replaces.
    static void loadCaipXml();
    // The data wipe: every file the restaurant's data brought (skins,
    // pictures, movies, the data folder) goes; the settings file and the
    // tablet's identifiers stay. The menu is built again (the demo menu),
    // without a sold-out list.
    static void wipeData();
    // The whole state load of a process start, in its fixed order (without
    // the phone listener, which the application starts itself): under the
    // documents folder given (tests) or the application's data location;
    // `firstStart` gives a new data folder its terminal identifier
    // (loadTerminalId).
    static void loadState(const std::optional<QString>& docPath = std::nullopt,
                          const std::function<QString()>& firstStart = {});

    // ---- Screen notice (NSServerNotice.cpp) ----
    // Tells the restaurant's side what the tablet shows for a server table:
    // one UDP datagram "<screen:table:detail>" in GB18030 to the primary
    // address on the server port. Nothing for an offline table (id "") or
    // without a primary address; never waits, and failures stay silent.
    static void sendTV(const QString& screen, const QString& deskId, const QString& detail = QString());

    // ---- Instance operations (a throw-away worker) ----
    bool playSound(const QString& name);
    void saveDebugLog(const QString& text);
    // Applies the menu list "caipu.dat": pushed settings, report queries, menus.
    bool loadCaipu();

    // ---- Login (NSServerLogin.cpp) ----
    // Logs the user in: the server's code (0 accepted), or -1 when the
    // exchange failed or the reply was not for this user. `answered`, when
    // given, tells whether a reply came back at all. A reply for this user
    // sets the portion factors and options it carries, which the settings
    // file keeps.
    int login(NSUserClass& user, bool* answered = nullptr);
    // What a login reply sets: the factors it gives and both options.
    static void takeLogin(const ReplyParser::Login& read);
    // A UUID made once and kept in the data folder ("device.id"); the login
    // sends it. Tests set their own.
    static QString getDeviceId();
    static constexpr const char* kDeviceIdFile = "device.id";
    static void setDeviceId(const QString& v) { s.deviceId = v; }

    // ---- Server commands: tables and reservations (NSServerTableCommands.cpp) ----
    // Every command answers YES only when its request was filled and the
    // exchange, with its reply read, succeeded. On NO the table or record
    // passed in is as it was; the exchange has shown the network toast or the
    // server's message. No command saves the offline files: callers do.
    // The table map with every table's state (and the offline tables).
    bool DownloadDeskState(bool addOffline);
    // The table's state, guests, waiter, bill and sent lines from the server,
    // each line completed from the menu database. A line whose dish the menu
    // lacks stays as read; one alert tells the user to sync, and the answer is NO.
    // The request names the bill of the unsent lines the tablet holds for the
    // table (or has saved for it): when the table holds another bill now,
    // those lines go where their party went (PartyLines).
    bool XDeskDetail(NSDeskClass& desk);
    // The table as the server holds it, naming `named` as the bill the tablet
    // knows there; nothing completed, nothing settled.
    bool readDesk(NSDeskClass& desk, const QString& named);
    // The same read, asking also what became of this tablet's request
    // `request` (a job's, whose answer was lost): `outcome` is "done",
    // "refused", "none" (never seen), or "" when the server does not say.
    bool readDesk(NSDeskClass& desk, const QString& named, const QString& request, QString* outcome);
    // The bill a read of the table names: that of the unsent lines the tablet
    // holds or saved for it, else the bill its last read or opening named
    // (none for a table read reserved: its reservation is no bill).
    static QString billNamedFor(const NSDeskClass& desk);
    // Opens the table with its guest count; the reply sets state, guests,
    // waiter and bill. The long form also sends a waiter text and a remark.
    bool OpenDesk(NSDeskClass& desk);
    bool OpenDesk(NSDeskClass& desk, const QString& waiter, const QString& remark);
    // Guests (as typed), waiter and remark of the current, open table.
    bool changeDesk(const QString& guests, const QString& waiter, const QString& remark);
    // What the table-info form changes of the current, open table: each
    // field the waiter changed, with the value the form showed, which the
    // server expects to replace; a field left as shown is not sent.
    struct TableInfoChange {
        struct Field {
            QString value, shown;
        };
        std::optional<Field> guests, waiter, remark;
        bool isEmpty() const { return !guests && !waiter && !remark; }
    };
    // `refused`, when given, tells whether the server answered NO (another
    // tablet changed a value since the form showed it).
    bool changeDesk(const TableInfoChange& change, bool* refused = nullptr);
    // The guest count of the current table; the table itself is not changed.
    // An answer lost is asked again under the request's number, then the
    // server's word on it read: true only when the server holds the count.
    bool setDeskPeoples(int guests);
    // Moves the current table's bill to the target table; `refused`, when
    // given, tells whether the server answered NO.
    // `request`, when given, is the request's number (a job's, kept in its
    // record before the first try), else a new one. `billRead`, when given,
    // is the bill the request names (a job's); else the bill read on the
    // table (m_strLinesBill).
    bool XDeskChange(const NSDeskClass& target, bool* refused = nullptr, const QString& request = QString(),
                     const std::optional<QString>& billRead = std::nullopt);
    // Clears the current table's bill on the server (the bill it names, as
    // XDeskChange); `refused`, when given, tells whether the server answered NO.
    bool clearDesk(bool* refused = nullptr, const QString& request = QString(),
                   const std::optional<QString>& billRead = std::nullopt);
    // The reservation of the table's bill, into a fresh record; the second
    // form for a reservation picked from the list. Like the openings below,
    // they name the reservation by the table's m_strConsumeID: a reserved
    // table's reservation, or the bill it was opened into.
    bool XYuDingInfo(const NSDeskClass& desk, NSYuDingClass& yuding);
    bool XYuDingInfo2(const NSDeskClass& desk, NSYuDingClass& yuding);
    // Opens the reservation on the current table (with its dishes; the second
    // form imports it into the table); the reply sets guests, waiter and bill.
    // `refused`, when given, tells whether the server answered NO; `soldOut`
    // receives the booked groups the server left out for a dish sold out
    // since the booking, named as the waiter knows them.
    bool OpenYudingDesk(const NSYuDingClass& yuding, QStringList* soldOut = nullptr);
    bool OpenYudingDesk2(const NSYuDingClass& yuding, bool* refused = nullptr);
    // The import names the bill the tablet read on the target table ("" free).
    // `request`, when given, is the number of the import's first try.
    bool OpenYudingDesk2(const NSYuDingClass& yuding, const QString& billRead, bool* refused,
                         const QString& request = QString());

    // ---- Server commands: order lines, printing, discounts and calls (NSServerOrderCommands.cpp) ----
    // Each names the bill the tablet read on the table (m_strLinesBill), never
    // a reserved table's reservation; a hasten names a line of the bill instead.
    // Sends the table's lines in state 102 that order something; NO without
    // sending when the table orders nothing (only returns, or nothing new).
    bool addDish(const NSDeskClass& desk);
    // Lines of an order refused because the server holds their numbers for
    // other lines of the waiter (another device under this tablet's
    // identifier): each one's number and dish, and the waiter's next free
    // number on the server.
    struct TakenNumbers {
        QList<std::pair<QString, QString>> lines; // uid, dish
        qint64 next = 0;
    };
    // The same under another waiter of this tablet (one still logged in here);
    // `refused`, when given, tells whether the server answered NO. With
    // `refusal` given the caller tells the user why: it receives the
    // server's reason, and the exchange shows no alert for it. `taken`
    // receives the lines whose numbers were another's.
    bool addDish(const NSDeskClass& desk, const QString& waiterId, bool* refused = nullptr,
                 QString* refusal = nullptr, TakenNumbers* taken = nullptr);
    // Sends the table's lines in state 102 that return something.
    bool XDelDish(const NSDeskClass& desk);
    // `refused`, when given, tells whether the server answered NO. `taken`
    // receives the returns whose numbers were another device's (the refusal
    // then shows no alert: the caller sends them again under new numbers).
    bool XDelDish(const NSDeskClass& desk, const QString& waiterId, bool* refused = nullptr,
                  TakenNumbers* taken = nullptr);
    // Reads the table's sent lines, guests and bill back, and the sold-out list.
    bool XRefreshDishList(NSDeskClass& desk);
    // The new quantity (as text) of a sent line of the table; `refused`,
    // when given, tells whether the server answered NO.
    bool XModifyDishQty(const NSDishClass& line, const NSDeskClass& desk, const QString& qty, bool* refused = nullptr);
    // Gives a sent line of the table whole ("rebatedish") for the reason
    // with that code, under the given waiter.
    bool XGiveDish(const NSDishClass& line, const NSDeskClass& desk, const QString& reason, const QString& waiterId);
    // Hastens (or with type "2" marks as served) a sent line of the current table.
    // `refused`, when given, tells whether the server answered NO.
    bool XHastenDish(const NSDishClass& line, const QString& waiterId, const QString& type, const QString& msg,
                     bool* refused = nullptr);
    // The bill of the current table; the guest list of every line; a waiter call.
    bool XPrint();
    bool XPrint2();
    bool XCall();
    // The discount page of the current table's bill as the terminal shows
    // it (BillPreview::text): "" when the server shows nothing, nothing when
    // the exchange failed. No template: the bill's own ("get"); "" cancels
    // the discount. The amount replaces the bill's, 0 included; a look
    // that changes nothing is billPreview with no amount.
    std::optional<QString> getNowRebate(const std::optional<QString>& templateId, float amount);
    // The same exchange with the amount as text ("" for none), answering the
    // whole preview: the page, the figures and the discount the bill holds.
    // `expected`, when given, is the discount (its template and amount) the
    // change expects the bill to hold: the server refuses the change, saying
    // what the bill holds now, when another tablet has changed it since
    // (`refused` tells so). `request`, when given, is the change's identity:
    // asked again under it, the server answers what it answered first.
    std::optional<BillPreview> billPreview(const std::optional<QString>& templateId, const QString& amount,
                                           const std::optional<std::pair<QString, QString>>& expected = std::nullopt,
                                           bool* refused = nullptr, const QString& request = QString());
    // A print panel's change of the discount, spelled out.
    struct DiscountChange {
        std::optional<QString> templateId; // nothing: the bill's own ("get")
        QString amount;                    // "" for none
        std::optional<std::pair<QString, QString>> expected;
        QString request;
        // An undo: the bill's last print when the panel opened. The server
        // keeps the discount of a print made since instead of putting back.
        std::optional<QString> sincePrint;
        // The table, bill and waiter it names; the current ones when the table is "".
        QString deskId, bill, waiter;
    };
    // With `refusal` given the caller tells the user why the server refused:
    // it receives the server's reason, and the exchange shows no alert.
    std::optional<BillPreview> billPreview(const DiscountChange& change, bool* refused = nullptr,
                                           QString* refusal = nullptr);
    // Rebuilds the menu database's discount list from the server, ending
    // with the cancelling entry "取消折扣"; a failure leaves the list empty.
    bool getRebate();
    // Removes the line (a set or dish with add-ons together with its
    // component and add-on lines) from the current table, renumbers the
    // groups and saves the table; NO when the line is not on the table.
    bool deleteCaip(const DishPtr& line);
    // The exchange's error test: YES (after the alert) for a reply holding "error".
    bool messageIsError(const QString& reply);

    // Protected files (NSServerFiles.cpp). Without a key the terminal
    // identifier is the key. Every writer replaces the file as a whole.
    // Base64 text of enciphered bytes -> the plain bytes; nothing for a
    // missing file, bad Base64 or an unusable key.
    QByteArray stringDataReadFromFile(const QString& path, const std::optional<QByteArray>& key = std::nullopt);
    bool stringDataWriteToFile(const QString& path, const std::optional<QByteArray>& key, const QByteArray& data);
    bool stringWriterToFile(const QString& path, const QString& text);
    bool dataWriterToFile(const QString& path, const QByteArray& data);
    // The file's bytes as they are; nothing when it cannot be read.
    static QByteArray dataReadFromFile(const QString& path);
    // The file's text in the configured encoding; empty when it cannot be read.
    static QString stringReadFromFile(const QString& path);
    // A dish picture with its first 1024 bytes deciphered; empty when the file
    // is missing or empty. Decoding the image is the screens' business (core
    // has no image decoder), and they treat bytes that do not decode as no picture.
    QByteArray readCaipImage(const QString& path);
    // The terminal identifier as cipher key bytes.
    static QByteArray terminalKey();
    // The data folder the menu database is built over, keyed with the
    // terminal identifier.
    static DataFolder dataFolder();

    // ---- Master-data sync and downloads (NSServerSync.cpp, NSServerDownload.cpp) ----
    // Each runs to its end on the calling thread, shows its progress as
    // toasts and nothing else: the caller reports a NO. `sender` is the
    // caller's value; nothing uses it.
    // The master data table by table into the data folder, then the dish
    // pictures, then a new menu database and today's sold-out list: NO when
    // a step before the pictures failed, otherwise what the picture download
    // answered (a list that does not come leaves the one held before).
    bool ayncCaip(const QVariant& sender = QVariant());
    // The skin files, then the movies; NO at the first failure.
    bool updateSys(const QVariant& sender = QVariant());
    // The dish pictures; NO at the first failure.
    bool ayncPic(const QVariant& sender = QVariant());
    // The same, answered once the last flush of the pictures is done, which
    // runs while the caller goes on.
    static std::future<bool> fetchPictures();
    // The demo data: skins and movies, then the whole sync, with the screen
    // kept awake meanwhile.
    bool downloadCSH();

private:
    static State s;
};
