#pragma once
// The welcome (home) screen. Created in normal mode it reads the skin
// description of the skin folder into its forms (one dictionary per
// orientation), applies the skin's terminal-wide settings (locks, company
// number, idle movie) and shows the chosen form for the current
// orientation, handing every touch to it. Without a skin it shows the
// default screen: the welcome picture, a begin button that opens menu
// browsing, the order-list and search buttons and the settings gate.
// Created in buffer mode it reads nothing: a form change shows the
// outgoing form in it while the page turns. The root controller owns it.

#include "NSLoginDlg.h"
#include "PlaceholderScreen.h"

#include <QMap>
#include <QPointer>
#include <memory>

class ImageView;
class MoviePlayer;
class NSScreen;
class QTimer;
class QPushButton;
class VirtualForm;

class UIWelcomeViewController : public PlaceholderScreen, public NSLoginDlg {
public:
    using FormMap = QMap<QString, std::shared_ptr<VirtualForm>>;

    // `buffer` NO for the root's screens: the skin description is read.
    explicit UIWelcomeViewController(bool buffer, QWidget* parent = nullptr);
    ~UIWelcomeViewController() override;

    // Reads "INTERFACE.XML" (or "INTERFACEX.XML") into forms() and
    // "INTERFACE2.XML" into forms2(); YES when a main description was found.
    bool RelsolveXmlToForm();
    // Reads one description file into the dictionary; NO only when the file
    // does not exist.
    bool getFormXmlWithName(const QString& name, FormMap& forms);

    bool hasXml() const { return m_hasXml; }
    bool hasSkin() const { return m_hasXml; }
    const FormMap& forms() const { return m_forms; }
    const FormMap& forms2() const { return m_forms2; }
    void setForms(const FormMap& forms) { m_forms = forms; }
    // The form shown, or none on the default screen.
    VirtualForm* nowForm() const;
    void setNowForm(VirtualForm* form);
    NSScreen* screen() const { return m_screen.get(); }
    // The background picture: the default one, or the form's.
    ImageView* imageView() const { return m_imageView; }
    bool canTouch() const { return m_canTouch; }
    void setCanTouch(bool v) { m_canTouch = v; }

    // Page turns: the next or previous tile page, else the next or previous
    // form of the same swipe group.
    void nextPage();
    void lastPage();
    // The settings gate: in the demo configuration (company number below 2,
    // no primary address) the settings open for whoever is current;
    // otherwise the settings login is asked first, unless the sender is
    // "NO_LOGIN" (the login succeeded). An open login panel is only closed.
    // Nobody's user record is changed here.
    void set(const QString& sender = {});

    // Movies of the movie folder by plain file name (upper-cased): full
    // screen for a zero rectangle, else in the rectangle, where only a double
    // tap stops it. After a movie stops another may play only after a pause
    // ("play1" tells so).
    static constexpr int kMoviePauseMs = 5000;
    void play(const QRectF& frame, const QString& name);
    void stop();
    MoviePlayer* moviePlayer() const { return m_moviePlayer.get(); }
    bool canPlay() const { return m_canPlay; }
    void setCanPlay(bool v) { m_canPlay = v; }

    bool shouldAutorotateToInterfaceOrientation(int orientation);
    // The login panel's answer.
    void loginBack(int loginType, bool success) override;

    QPushButton* beginButton() const { return m_begin; }
    QPushButton* setButton() const { return m_set; }
    QPushButton* listButton() const { return m_list; }
    QPushButton* searchButton() const { return m_search; }

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void showEvent(QShowEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
    // Shows the form of the shown form's name for the orientation.
    void showFormFor(bool landscape);
    void turnPage(bool forward);
    void fullBack();

    bool m_hasXml = false;
    bool m_canTouch = true;
    bool m_formsShown = false;
    bool m_canPlay = true;
    std::unique_ptr<MoviePlayer> m_moviePlayer;
    QTimer* m_pause = nullptr;
    FormMap m_forms;
    FormMap m_forms2;
    QPointer<VirtualForm> m_nowForm; // held by a dictionary
    std::unique_ptr<NSScreen> m_screen;
    ImageView* m_imageView = nullptr;
    QPushButton* m_begin = nullptr;
    QPushButton* m_set = nullptr;
    QPushButton* m_list = nullptr;
    QPushButton* m_search = nullptr;
};
