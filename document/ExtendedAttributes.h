#pragma once

// Gives a new file every extended attribute an old one has: its ACL ("system.posix_acl_access"),
// security labels and the user's own ("user.*"). Both are open files; the new one should already
// have the old one's owner and permission bits, which an ACL then matches.
//
// False when the new file cannot be given them all (the file system or the user's rights refuse
// one), or it holds one the old file lacks (such as an ACL inherited from its folder): it would
// then differ from the old file, and the caller should keep that one instead.
bool copyExtendedAttributes(int from, int to);
