#pragma once

#include "platform/Result.h"

#include <QString>

/// Removing an autosave file from the saved-data manager.
namespace SavedDataRemoval {

enum class Removal {
    /// The desktop's trash, from where the user can restore it.
    MoveToTrash,
    /// Gone at once.
    Permanently,
};

/// Removes `path`, which must name a "*.plist" file directly inside `folder` (a path that
/// leads elsewhere, through ".." or a linked folder, is refused and nothing is touched).
Result<void> remove(const QString& folder, const QString& path, Removal removal);

}
