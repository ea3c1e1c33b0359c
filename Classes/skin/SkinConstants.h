#pragma once
// The names and numbers of the skinned home screen, shared by the screens
// and their tests.

namespace SkinConstants {

// Skin description files in the skin folder.
inline constexpr char kMainFile[] = "INTERFACE.XML";
inline constexpr char kFallbackFile[] = "INTERFACEX.XML";
inline constexpr char kOtherFile[] = "INTERFACE2.XML";
// ScreenWidth of a main description that locks the terminal to landscape.
inline constexpr char kLandscapeWidth[] = "1024";

// Function keywords of the buttons, in the order they are tried.
inline constexpr char kFuncSearch[] = "CaipSearch";
inline constexpr char kFuncRun[] = "Run";
inline constexpr char kFuncOpen[] = "Open";
inline constexpr char kFuncRunDish[] = "RunF";
inline constexpr char kFuncCheckList[] = "CheckList";
inline constexpr char kFuncSet[] = "Set";
inline constexpr char kFuncMovie[] = "Movie";
inline constexpr char kFuncNextPage[] = "NextPage";
inline constexpr char kFuncPrevPage[] = "PrevPage";
// Function keyword of a category-grid button.
inline constexpr char kCateGrid[] = "CateGrid";
// A button caption "/LANG key]" shows the language text of the key.
inline constexpr char kLanguageMarker[] = "/LANG";

// The question of a dish button whose dish has an unsent line.
inline constexpr int kDishQuestionTag = 1;
inline constexpr char kDishQuestion[] = "该菜品已被点选，是否需要再加一份或者减少一份?";
inline constexpr char kDishMore[] = "+1份";
inline constexpr char kDishLess[] = "-1份";

// The form change: its animation, length and screen notice.
inline constexpr char kShowFormAnimation[] = "showForm";
inline constexpr int kShowFormMs = 400;
inline constexpr char kNoticeGoForm[] = "goform";

// Dish tiles.
inline constexpr char kThumbnailFormat[] = "%@T.BMP";
inline constexpr char kDemoThumbnailFormat[] = "0%it.bmp";
inline constexpr char kDemoDishMarker[] = "测试^";
inline constexpr char kSoldOutTitle[] = "提示";
inline constexpr char kSoldOutMessage[] = "该菜品已沽清，请选择其他菜品！";
inline constexpr char kSoldOutButton[] = "确定";
inline constexpr char kRestoredToast[] = "从垃圾箱还原菜品“%@”";

// Quick ordering from dish buttons: the toast of a line taken back from the
// deleted list, the thumbnail flights and the order marks.
inline constexpr char kRestoredFromDeletedToast[] = "从已删除列表还原菜品“%@”";
inline constexpr int kFlightMs = 700;
inline constexpr char kFlightNameFormat[] = "%i";
inline constexpr char kBadgeImage[] = "1-46.png";
inline constexpr int kBadgeWidth = 28;
inline constexpr int kBadgeHeight = 18;
inline constexpr char kCountFormat[] = "%i";
inline constexpr char kQuantityFormat[] = "%g";
inline constexpr char kSoldOutMark[] = "暂缺";
inline constexpr int kSoldOutMarkWidth = 50;
inline constexpr int kSoldOutMarkHeight = 32;
inline constexpr int kSoldOutMarkFontSize = 16;

// Object names of the views a form puts on the welcome screen (tiles and
// buttons append their number from 1).
inline constexpr char kBackgroundName[] = "skinBackground";
inline constexpr char kButtonName[] = "skinButton";
inline constexpr char kCaipImageName[] = "caipImage";
inline constexpr char kCaipNameName[] = "caipName";
inline constexpr char kCaipPriceName[] = "caipPrice";
inline constexpr char kCaipQuickSelName[] = "caipQuickSel";
inline constexpr char kCaipSoldOutName[] = "caipSoldOut";
inline constexpr char kBufferName[] = "bufferController";
inline constexpr char kBadgeName[] = "quickCaipView";
inline constexpr char kBadgeLabelName[] = "quickCaipText";
inline constexpr char kFlightName[] = "flight";

} // namespace SkinConstants
