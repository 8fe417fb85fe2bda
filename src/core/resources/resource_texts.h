// The texts of the menu and string resource viewers.
#pragma once

namespace ryx::resource_texts {

// Each text is a char array with its terminating NUL, holding the literal's bytes; inline
// constexpr gives every file that includes this header the same single array.
inline constexpr char kNotPe[] = "该察看文件没有可移植可执行文件!";
inline constexpr char kMenusRefused[] = "不能 显示菜单资源!";
inline constexpr char kStringsRefused[] = "不能显示字串资源!";
inline constexpr char kCannotLock[] = "错误: 无法至锁定内存!";
inline constexpr char kBadDirectory[] = "错误: 错目录入口!";
inline constexpr char kNoMenuResources[] = "这个程序不能有任何资源!";
inline constexpr char kNoStringResources[] = "此程序不会有任何的资源!";
inline constexpr char kCannotShowMenus[] = "无法至显示菜单";
inline constexpr char kMenuRootEmpty[] = "错误: 不资源内部资源目录!";
inline constexpr char kStringRootEmpty[] = "错误: 没有内部资源目录的资源!";
inline constexpr char kUnexpectedEnd[] = "错误: 不期望的结束的文件!";
inline constexpr char kNoMenuData[] = "无数据值得下载!";
inline constexpr char kStillScanning[] = "仍然扫描...";
inline constexpr char kStillScanningStrings[] = "仍然扫描 针对字串参考...";
inline constexpr char kNoMenuItem[] = "无菜单项目!";
inline constexpr char kNoReference[] = "无参考发现!";
inline constexpr char kNothingFound[] = "无发现";

}  // namespace ryx::resource_texts
