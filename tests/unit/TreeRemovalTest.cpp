/*
 * Removes entries by name through DestinationFolder::removeEntry and checks both that they are
 * gone and that the surroundings are as before. Each test builds a plugins folder next to an
 * outside folder, takes stateOf the outside once the set-up is complete, removes the tree and
 * compares. The cases cover modes and links, another account's files, and a second process that
 * changes the tree during the removal.
 */
#include "../TestSupport.h"
#include "PermissionsBind.h"
#include "platform/DestinationFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace TestSupport;

namespace
{
// The pointer belongs to the File's own string and is valid only as long as that File. A temporary
// passed in lives to the end of the full expression, which is enough for one system call, but the
// result must not be kept.
const char* pathOf (const juce::File& file) { return file.getFullPathName().toRawUTF8(); }

/** A file with its folders made first. */
void write (const juce::File& file, const char* text)
{
    file.getParentDirectory().createDirectory();
    // A failed ASSERT leaves only this helper; the calling test goes on with the failure recorded.
    ASSERT_TRUE (file.replaceWithText (text)) << file.getFullPathName();
}

// lstat describes a link itself and not its target. The mask drops the file type and keeps the
// permission bits, so a regular file's 0100444 gives 0444.
mode_t modeOf (const juce::File& file)
{
    struct stat info
    {
    };
    lstat (pathOf (file), &info);
    return info.st_mode & 07777;
}

uid_t ownerOf (const juce::File& file)
{
    struct stat info
    {
    };
    lstat (pathOf (file), &info);
    return info.st_uid;
}

/** What lies outside the tree: its entries, their bytes, modes and owners. */
std::map<juce::String, std::string> stateOf (const juce::File& folder)
{
    auto state = snapshotTree (folder);

    // Adds a second key per entry beside its content, such as "file.txt mode". The mode is printed
    // in decimal: 0444 owned by root reads "292 owner 0". Links are listed but not entered, and
    // the folder itself has no entry.
    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFilesAndDirectories, juce::File::FollowSymlinks::no))
        state[entry.getFile().getRelativePathFrom (folder) + " mode"] = std::to_string (modeOf (entry.getFile())) + " owner " + std::to_string (ownerOf (entry.getFile()));

    return state;
}

struct Tree
{
    // folder is the destination, tree the entry in it that is to go, and outside a sibling of
    // folder that has to stay as it is.
    juce::File folder, tree, outside;
};
} // namespace

// The removal of an old bundle or a leftover: everything at the name goes, read-only
// parts of the user's included, and nothing outside it changes, whatever its links
// point at. Run where permissions bind, also when the tests run as root.
TEST (TreeRemoval, TheWholeTreeGoesAndNothingOutsideItChanges)
{
    struct Case
    {
        const char* name;
        std::function<void (const Tree&)> place;
    };

    const Case cases[] = {
        { "read-only files and folders, folders of mode 0", [] (const Tree& t)
          {
        write (t.tree.getChildFile ("Contents/x86_64-linux/plugin.so"), "binary");
        write (t.tree.getChildFile ("Contents/Resources/a/b/deep.txt"), "deep");
        write (t.tree.getChildFile ("Contents/Resources/locked/inside.txt"), "locked");
        t.tree.getChildFile ("Contents/empty-locked").createDirectory();
        // The modes are set from the inside out. Once Contents has mode 0, an ordinary user can no
        // longer reach anything below it by path, so a chmod further in would fail.
        chmod (pathOf (t.tree.getChildFile ("Contents/x86_64-linux/plugin.so")), 0444);
        chmod (pathOf (t.tree.getChildFile ("Contents/x86_64-linux")), 0555);
        chmod (pathOf (t.tree.getChildFile ("Contents/Resources/a/b")), 0500);
        chmod (pathOf (t.tree.getChildFile ("Contents/Resources/locked")), 0);
        chmod (pathOf (t.tree.getChildFile ("Contents/empty-locked")), 0);
        chmod (pathOf (t.tree.getChildFile ("Contents")), 0);
        chmod (pathOf (t.tree), 0555);
         } },
        { "links inside to a file and a folder outside", [] (const Tree& t)
          {
        t.tree.getChildFile ("Contents/Resources").createDirectory();
        symlink (pathOf (t.outside.getChildFile ("file.txt")), pathOf (t.tree.getChildFile ("Contents/to-file")));
        symlink (pathOf (t.outside.getChildFile ("folder")), pathOf (t.tree.getChildFile ("Contents/Resources/to-folder")));
        // A relative target is resolved from the folder that holds the link: two steps up from
        // plugins/Fernwick4.vst3 is the temporary root, so this also ends in outside/folder.
        symlink ("../../outside/folder", pathOf (t.tree.getChildFile ("relative-to-folder")));
        symlink (pathOf (t.outside.getChildFile ("missing")), pathOf (t.tree.getChildFile ("dangling")));
         } },
               { "a link at the name to a folder outside", [] (const Tree& t)
                 { symlink (pathOf (t.outside.getChildFile ("folder")), pathOf (t.tree)); } },
               { "a link at the name to a file outside", [] (const Tree& t)
                 { symlink (pathOf (t.outside.getChildFile ("file.txt")), pathOf (t.tree)); } },
               { "a hard link to a read-only file outside keeps that file's mode", [] (const Tree& t)
                 {
        t.tree.getChildFile ("Contents").createDirectory();
        // Both names share one inode, so a chmod through the name in the tree would show on the
        // outside file. Unlinking needs write permission on the folder, not on the file.
        chmod (pathOf (t.outside.getChildFile ("file.txt")), 0444);
        link (pathOf (t.outside.getChildFile ("file.txt")), pathOf (t.tree.getChildFile ("Contents/shared.txt")));
                } },
        { "a single read-only file", [] (const Tree& t)
          {
        write (t.tree, "one file bundle");
        chmod (pathOf (t.tree), 0444);
         } },
        };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TemporaryFolder root;
        const Tree t { root["plugins"], root["plugins/Fernwick4.vst3"], root["outside"] };
        t.folder.createDirectory();
        write (t.outside.getChildFile ("folder/kept.txt"), "outside the tree");
        write (t.outside.getChildFile ("file.txt"), "outside the tree");
        // A removal that went through a link would have to make this folder writable first, and
        // stateOf would show that as a changed mode.
        chmod (pathOf (t.outside.getChildFile ("folder")), 0555);
        c.place (t);
        // Taken after place, because the hard link case itself changes the mode of the outside
        // file.
        const auto outsideBefore = stateOf (t.outside);

        const bool removed = runWherePermissionsBind ([&]
                                                      { return DestinationFolder (t.folder).removeEntry (t.tree.getFileName()); });

        EXPECT_TRUE (removed);
        EXPECT_TRUE (listTree (t.folder).isEmpty()) << listTree (t.folder).joinIntoString (", ");
        EXPECT_TRUE (stateOf (t.outside) == outsideBefore) << "something outside the tree changed";
        // Without write permission on the folder an ordinary user could not delete kept.txt during
        // cleanup.
        chmod (pathOf (t.outside.getChildFile ("folder")), 0755);
    }
}

// Another account's parts of a tree: root removes them without touching their
// modes (a hard link's other name keeps its mode and owner), and the check for
// an own leftover refuses another account's entry at the name.
TEST (TreeRemoval, AnotherAccountsFilesAreRemovedAsTheyAreOrLeftWhenOnlyOwnMayGo)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root: the files belong to another account";

    struct Case
    {
        const char* name;
        // ownOnly is handed to removeEntry, foreignRoot gives away the whole tree instead of only
        // Contents/theirs, and removed is the expected result.
        bool ownOnly, foreignRoot, removed;
    };

    const Case cases[] = {
        { "another account's read-only files and folders inside", false, false, true },
        { "another account's tree at the name", false, true, true },
        { "another account's tree where only an own one may go", true, true, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TemporaryFolder root;
        const Tree t { root["plugins"], root["plugins/.Fernwick4.vst3.partial"], root["outside"] };
        write (t.tree.getChildFile ("Contents/theirs/file.txt"), "another account's");
        write (t.outside.getChildFile ("file.txt"), "outside the tree");
        // The outside file gets a second name inside the tree, so any change of mode or owner made
        // through the tree would appear in outsideBefore's comparison.
        link (pathOf (t.outside.getChildFile ("file.txt")), pathOf (t.tree.getChildFile ("Contents/theirs/shared.txt")));
        const auto chownArgs = c.foreignRoot ? "'" + t.tree.getFullPathName() + "'" : "'" + t.tree.getChildFile ("Contents/theirs").getFullPathName() + "'";
        ASSERT_EQ (std::system (("chown -R 65534:65534 " + chownArgs + " '" + t.outside.getChildFile ("file.txt").getFullPathName() + "'").toRawUTF8()), 0);
        chmod (pathOf (t.outside.getChildFile ("file.txt")), 0444);
        chmod (pathOf (t.tree.getChildFile ("Contents/theirs")), 0500);
        const auto outsideBefore = stateOf (t.outside);
        const auto treeBefore = stateOf (t.folder);

        EXPECT_EQ (DestinationFolder (t.folder).removeEntry (t.tree.getFileName(), c.ownOnly), c.removed);
        EXPECT_TRUE (stateOf (t.outside) == outsideBefore) << "something outside the tree changed";
        // The tree is the only entry in the folder, so success leaves an empty map. A refusal must
        // leave all of it, modes and owners included, not a half-removed tree.
        EXPECT_TRUE (stateOf (t.folder) == (c.removed ? decltype (treeBefore) {} : treeBefore)) << listTree (t.folder).joinIntoString (", ");
    }
}

// Another program swaps a folder of the tree for a link to a folder outside, over
// and over, while the tree is removed: the removal never goes through the link.
TEST (TreeRemoval, AFolderSwappedForALinkMidWalkIsNotFollowed)
{
    TemporaryFolder root;
    const auto outside = root["outside"];

    for (int i = 0; i < 20; ++i)
    {
        write (outside.getChildFile ("kept-" + juce::String (i) + ".txt"), "outside the tree");
        chmod (pathOf (outside.getChildFile ("kept-" + juce::String (i) + ".txt")), 0444);
    }

    const auto before = stateOf (outside);
    const auto folder = root["plugins"];
    const auto tree = folder.getChildFile ("Fernwick4.vst3");

    // Whether a swap falls between the removal's look at a folder and its step into it is a matter
    // of timing, hence many runs over 40 folders each.
    for (int run = 0; run < 30; ++run)
    {
        for (int i = 0; i < 40; ++i)
            write (tree.getChildFile ("Contents/sub-" + juce::String (i) + "/file.txt"), "in the tree");

        const auto swapper = fork();
        ASSERT_GE (swapper, 0);

        // The child never leaves this block: the loop has no end and only the parent's SIGKILL
        // stops it, so it cannot run on into the test's own checks.
        if (swapper == 0)
        {
            const auto contents = tree.getChildFile ("Contents").getFullPathName().toStdString();
            // The open descriptor keeps the swaps tied to this very folder, whatever happens to
            // the path meanwhile.
            const int dir = open (contents.c_str(), O_RDONLY | O_DIRECTORY);

            for (int i = 0;; i = (i + 1) % 40)
            {
                const auto name = "sub-" + std::to_string (i);
                if (renameat (dir, name.c_str(), dir, ".moved") == 0)
                {
                    // The link takes the name just freed, then .moved is emptied and removed,
                    // since rename cannot replace a folder that still holds a file. In later
                    // rounds .moved can itself be a link to outside. The files there are called
                    // kept-N.txt, so deleting .moved/file.txt finds nothing; a file.txt in outside
                    // would be lost to the swapper itself.
                    symlinkat (outside.getFullPathName().toRawUTF8(), dir, name.c_str());
                    unlinkat (dir, ".moved/file.txt", 0);
                    unlinkat (dir, ".moved", AT_REMOVEDIR);
                }
            }
        }

        // The result is not checked, as it depends on how the two processes interleave; only the
        // state outside decides.
        DestinationFolder (folder).removeEntry (tree.getFileName());
        kill (swapper, SIGKILL);
        // The child must be gone before the comparison and the cleanup, or it could still be
        // changing the tree.
        waitpid (swapper, nullptr, 0);
        ASSERT_TRUE (stateOf (outside) == before) << "run " << run << " removed or changed something outside the tree";
        // A sub folder left as a link would make the next run's write put file.txt into outside.
        tree.deleteRecursively();
    }
}
