#pragma once
// The welcome (home) screen. Created in normal mode it reads the skin
// description of the skin folder into its forms (one dictionary per
// orientation), applies the skin's terminal-wide settings (locks, company
// number, idle movie) and shows the chosen form for the current
// orientation, handing every touch to it. Without a skin it shows the
// default screen: the welcome picture under a toolbar with the settings and
// begin buttons. Around the forms it turns pages by swipe, opens the
// settings through a hidden tap sequence and the settings gate, and plays
// movies (skin buttons and the idle movie). Created in buffer mode it reads
// nothing: a form change shows the outgoing form in it while the page
// turns. The root controller owns it; the screen tells the root what the
// user chose (menu, settings, logins).

#include "NSLoginDlg.h"
#include "TouchView.h"

#include <QMap>
#include <QPointer>
#include <memory>

class ImageView;
class MoviePlayer;
class NSScreen;
class QTimer;
class ImageButton;
class SwitchViewController;
class VirtualForm;

class UIWelcomeViewController : public TouchView, public NSLoginDlg {
    Q_OBJECT
public:
    using FormMap = QMap<QString, std::shared_ptr<VirtualForm>>;

    // Swipe marking and the hidden settings gesture.
    static constexpr qreal kSwipeAcross = 25;
    static constexpr qreal kSwipeMostUp = 20;
    static constexpr int kPauseAfterMovieMs = 5000;

    // `buffer` NO for the root's screens: the skin description is read.
    explicit UIWelcomeViewController(bool buffer, QWidget* parent = nullptr);
    ~UIWelcomeViewController() override;

    void setRootController(SwitchViewController* root) { m_root = root; }
    SwitchViewController* rootController() const { return m_root; }

    // Reads "INTERFACE.XML" (or "INTERFACEX.XML") into forms() and
    // "INTERFACE2.XML" into forms2(); YES when a main description was found.
    bool RelsolveXmlToForm();
    // Reads one description file into the dictionary; NO only when the file
    // does not exist.
    bool getFormXmlWithName(const QString& name, FormMap& forms);

    // A main skin description was read: the screen shows skinned forms.
    bool hasXml() const { return m_hasXml; }
    const FormMap& forms() const { return m_forms; }
    const FormMap& forms2() const { return m_forms2; }
    void setForms(const FormMap& forms) { m_forms = forms; }
    // The forms of forms() by their numbers, lowest first: only those that
    // exist, however far apart their numbers ("Form<n>"; 0 for another name).
    QList<VirtualForm*> formsInNumberOrder() const;
    static int formNumber(const QString& name);
    // The form shown, or none on the default screen.
    VirtualForm* nowForm() const;
    void setNowForm(VirtualForm* form);
    NSScreen* screen() const { return m_screen.get(); }
    // The background picture: the default one, or the form's.
    ImageView* imageView() const { return m_imageView; }
    // The default screen's toolbar and buttons; none once a skin is shown.
    ImageView* toolBar() const { return m_toolBar; }
    ImageButton* beginButton() const { return m_begin; }
    ImageButton* setButton() const { return m_set; }

    bool canTouch() const { return m_canTouch; }
    void setCanTouch(bool v) { m_canTouch = v; }
    QPointF gestureStartPoint() const { return m_gestureStart; }
    int touchNum() const { return m_touchNum; }
    bool isTurn() const { return m_isTurn; }

    // Draws the default screen (toolbar, buttons, background).
    void showInterface();
    // Page turns: the next or previous tile page, else the next or previous
    // form of the same swipe group.
    void nextPage();
    void lastPage();
    // Menu browsing at its first category, unless a login panel was open
    // (it is only closed).
    void begin();
    // The settings gate: in the demo configuration (company number below 2,
    // no primary address) the settings open for whoever is current;
    // otherwise the settings login is asked first, unless the sender is
    // "NO_LOGIN" (the login succeeded). An open login panel is only closed.
    // Nobody's user record is changed here.
    void set(const QString& sender = {});
    // The overlay gate: YES when the root shows a login panel, which is
    // closed unless `keep`.
    bool isSubViewShow(bool keep);

    // Movies of the movie folder by plain file name (upper-cased): full
    // screen for a zero rectangle, else in the rectangle, where only a double
    // tap stops it. After a movie stops another may play only after a pause
    // ("play1" tells so).
    static constexpr int kMoviePauseMs = kPauseAfterMovieMs;
    void play(const QRectF& frame, const QString& name);
    void stop();
    void fullBack();
    void clearPlay() { m_canPlay = true; }
    MoviePlayer* moviePlayer() const { return m_moviePlayer.get(); }
    bool canPlay() const { return m_canPlay; }
    void setCanPlay(bool v) { m_canPlay = v; }
    // Another screen of the root lies over this one (the idle movie waits).
    bool isCovered() const;

    bool shouldAutorotateToInterfaceOrientation(int orientation);
    // The login panel's answer.
    void loginBack(int loginType, bool success) override;

protected:
    void touchesBegan(const QPointF& pos, int tapCount) override;
    void touchesMoved(const QPointF& pos) override;
    void touchesEnded(const QPointF& pos, int tapCount) override;
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void showEvent(QShowEvent* e) override;

private:
    // Shows the form of the shown form's name for the orientation.
    void showFormFor(bool landscape);
    void turnPage(bool forward);
    void layoutDefaultScreen();

    SwitchViewController* m_root = nullptr; // not owned
    bool m_hasXml = false;
    bool m_buffer = false; // the page turn's copy of an outgoing form
    bool m_canTouch = true;
    bool m_formsShown = false;
    bool m_canPlay = true;
    bool m_isTurn = false;
    int m_touchNum = 0;
    QPointF m_gestureStart{-100, -100};
    std::unique_ptr<MoviePlayer> m_moviePlayer;
    QTimer* m_pause = nullptr;
    FormMap m_forms;
    FormMap m_forms2;
    QPointer<VirtualForm> m_nowForm; // held by a dictionary
    std::unique_ptr<NSScreen> m_screen;
    ImageView* m_imageView = nullptr;
    ImageView* m_toolBar = nullptr;
    ImageButton* m_begin = nullptr;
    ImageButton* m_set = nullptr;
};
