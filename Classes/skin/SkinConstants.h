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
inline constexpr char kPriceFormat[] = "%@%@/%@";
inline constexpr char kThumbnailFormat[] = "%@T.BMP";
inline constexpr char kDemoThumbnailFormat[] = "0%it.bmp";
inline constexpr char kDemoDishMarker[] = "测试^";
inline constexpr char kSoldOutTitle[] = "提示";
inline constexpr char kSoldOutMessage[] = "该菜品已沽清，请选择其他菜品！";
inline constexpr char kSoldOutButton[] = "确定";
inline constexpr char kRestoredToast[] = "从垃圾箱还原菜品“%@”";
inline constexpr char kComponentToast[] = "套餐子项无法快速删除，请在已点列表操作";

// Object names of the views a form puts on the welcome screen (tiles and
// buttons append their number from 1).
inline constexpr char kBackgroundName[] = "skinBackground";
inline constexpr char kButtonName[] = "skinButton";
inline constexpr char kCaipImageName[] = "caipImage";
inline constexpr char kCaipNameName[] = "caipName";
inline constexpr char kCaipPriceName[] = "caipPrice";
inline constexpr char kCaipQuickSelName[] = "caipQuickSel";
inline constexpr char kBufferName[] = "bufferController";

} // namespace SkinConstants
