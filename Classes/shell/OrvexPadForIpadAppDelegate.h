#pragma once
// The process's delegate: loads the terminal's whole state
// (NSServer::loadState) before any screen exists, starts the phone listener
// when a server is set, then installs the root controller in the one window.

#include <QString>
#include <memory>
#include <optional>

class NSIphoneLoadServer;
class SwitchViewController;

class OrvexPadForIpadAppDelegate {
public:
    // Where a test's phone listener listens instead of the product's port on
    // every interface.
    struct ListenerAt {
        QString address;
        int port = 0;
    };

    // The state load; a documents folder of the caller's (tests) or the
    // application's data location.
    explicit OrvexPadForIpadAppDelegate(const std::optional<QString>& docPath = std::nullopt,
                                        const std::optional<ListenerAt>& listener = std::nullopt);
    ~OrvexPadForIpadAppDelegate();

    // Installs the root controller and shows the window; answers YES.
    bool didFinishLaunching();
    // Releases the state and the root controller. Nothing is written.
    void applicationWillTerminate();

    SwitchViewController* switchViewController() const { return m_root.get(); }
    NSIphoneLoadServer& ils() const { return *m_ils; }

private:
    std::unique_ptr<NSIphoneLoadServer> m_ils;
    std::unique_ptr<SwitchViewController> m_root;
};
