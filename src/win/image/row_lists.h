// The image dialogs' list boxes and combo boxes filled from the core's rows,
// each entry's item data holding the row's number.
#pragma once
#include <windows.h>

#include <cstdint>
#include <vector>

#include "core/image/list_rows.h"

namespace ryx::win {

// A list box (ListBox) or the list of a combo box (ComboBox).
enum class TRowControl { ListBox, ComboBox };

void ClearRows(HWND control, TRowControl kind);
// Appends the rows in their order.
void AddRows(HWND control, TRowControl kind, const std::vector<TListRow>& rows);
void SelectRow(HWND control, TRowControl kind, size_t index);
// The selected entry, -1 when none.
int SelectedRow(HWND control, TRowControl kind);

}  // namespace ryx::win
