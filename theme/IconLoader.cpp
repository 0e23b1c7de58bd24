/*
 * Turns an icon's data into a drawable, either from prebuilt shape bytes or by letting JUCE read
 * the image, then recolours and draws it. The shape bytes start with the content area, followed by
 * elements that a cursor reads strictly in sequence. Groups nest through a stack of open
 * composites, and each new element is attached to the innermost one. Reading past the end yields
 * fixed values instead of failing, so truncated data still ends the loops.
 */
#include "theme/IconLoader.h"

#include <IconShapes.h>
#include <cstring>

namespace IconLoader
{
namespace
{
    // Reads the build's bytes in place: little-endian floats and colours,
    // nothing past the end (a read there gives zero, an element 'e').
    class ShapeReader
    {
    public:
        explicit ShapeReader (const IconShapes::Icon& icon) : next (icon.shapes), end (icon.shapes + icon.shapesSize) {}

        bool isExhausted() const noexcept { return next >= end; }

        char readByte() noexcept { return isExhausted() ? 'e' : (char) *next++; }

        juce::uint32 readWord() noexcept
        {
            // A remainder of one to three bytes is dropped by moving to the end, so that
            // isExhausted turns true and loadShapes stops.
            if (end - next < 4)
            {
                next = end;
                return 0;
            }

            const auto word = juce::ByteOrder::littleEndianInt (next);
            next += 4;
            return word;
        }

        float readFloat() noexcept
        {
            const auto word = readWord();
            float value;
            // Copying the bits reinterprets the word as a float without breaking the aliasing
            // rules that a pointer cast would.
            std::memcpy (&value, &word, sizeof (value));
            return value;
        }

        juce::Rectangle<float> readBox() noexcept
        {
            const auto x = readFloat();
            const auto y = readFloat();
            const auto w = readFloat();
            const auto h = readFloat();
            return { x, y, w, h };
        }

        // The elements of juce::Path's binary stream, up to its end marker,
        // with the calls Path::loadPathFromStream makes for them.
        void readPath (juce::Path& path) noexcept
        {
            for (;;)
            {
                switch (readByte())
                {
                    case 'm':
                    {
                        // The coordinates are read into locals first because C++ does not fix the
                        // order in which function arguments are evaluated, and x comes before y in
                        // the bytes.
                        const auto x = readFloat();
                        const auto y = readFloat();
                        path.startNewSubPath (x, y);
                        break;
                    }
                    case 'l':
                    {
                        const auto x = readFloat();
                        const auto y = readFloat();
                        path.lineTo (x, y);
                        break;
                    }
                    case 'q':
                    {
                        const auto x1 = readFloat();
                        const auto y1 = readFloat();
                        const auto x2 = readFloat();
                        const auto y2 = readFloat();
                        path.quadraticTo (x1, y1, x2, y2);
                        break;
                    }
                    case 'b':
                    {
                        const auto x1 = readFloat();
                        const auto y1 = readFloat();
                        const auto x2 = readFloat();
                        const auto y2 = readFloat();
                        const auto x3 = readFloat();
                        const auto y3 = readFloat();
                        path.cubicTo (x1, y1, x2, y2, x3, y3);
                        break;
                    }
                    case 'c':
                        path.closeSubPath();
                        break;
                    case 'n':
                        path.setUsingNonZeroWinding (true);
                        break;
                    case 'z':
                        path.setUsingNonZeroWinding (false);
                        break;
                    // The end marker 'e' lands here, and so does any unknown byte. As an exhausted
                    // reader also returns 'e', the loop cannot run on.
                    default:
                        return;
                }
            }
        }

    private:
        const unsigned char* next;
        const unsigned char* end;
    };
} // namespace

// The shapes come from resources/make_icon_shapes.py, in the order the
// parser would have made them.
std::unique_ptr<juce::Drawable> loadShapes (const IconShapes::Icon& icon)
{
    ShapeReader in (icon);
    const auto area = in.readBox();
    auto composite = std::make_unique<juce::DrawableComposite>();
    // The innermost open group is at the back and the root at the front. The pointers do not own:
    // the root belongs to composite, and nested groups belong to their parents.
    std::vector<juce::DrawableComposite*> groups { composite.get() };

    // For example, g, 1, r, a box, a colour, 1 and ) give the root one visible group that holds
    // one visible rectangle.
    while (! in.isExhausted())
    {
        const auto kind = in.readByte();

        if (kind == ')')
        {
            // The root is never popped, so a surplus ) is ignored and groups.back() stays valid.
            if (groups.size() > 1)
            {
                // Fitting waits for the closing mark because the bounds depend on children added
                // since the group was opened.
                groups.back()->resetContentAreaAndBoundingBoxToFitChildren();
                groups.pop_back();
            }

            continue;
        }

        juce::Drawable* element = nullptr;

        if (kind == 'g')
        {
            auto* group = new juce::DrawableComposite();
            groups.back()->addChildComponent (group); // a composite deletes its children
            groups.push_back (group);
            element = group;
        }
        else
        {
            juce::Path path;

            // A rectangle is stored as a bare box; any other kind is followed by path elements up
            // to their end marker.
            if (kind == 'r')
                path.addRectangle (in.readBox());
            else
                in.readPath (path);

            auto* shape = new juce::DrawablePath();
            groups.back()->addChildComponent (shape);
            shape->setPath (std::move (path));
            shape->setFill (juce::Colour (in.readWord()));
            element = shape;
        }

        // For a group this byte follows the g directly, ahead of its children; for a shape it
        // follows the colour. A closing mark has none, hence the continue above.
        element->setVisible (in.readByte() != 0);
    }

    // The root takes the area read at the start rather than the extent of its children, so empty
    // margins around the artwork survive when it is fitted into a box.
    composite->setContentArea (area);
    composite->resetBoundingBoxToContentArea();
    return composite;
}

std::unique_ptr<juce::Drawable> loadIcon (const void* data, size_t size, juce::Colour ink)
{
    std::unique_ptr<juce::Drawable> drawable;

    if (const auto* icon = IconShapes::find (data))
        drawable = loadShapes (*icon);
    else
        drawable = juce::Drawable::createFromImageData (data, size);

    // JUCE returns null for data it cannot read as an image; an empty composite lets the
    // recolouring below and the callers go without a null check.
    if (drawable == nullptr)
        drawable = std::make_unique<juce::DrawableComposite>();

    if (ink != juce::Colours::black)
        drawable->replaceColour (juce::Colours::black, ink);

    return drawable;
}

void drawWithin (juce::Graphics& g, const juce::Drawable& icon, juce::Rectangle<float> area, juce::RectanglePlacement placement)
{
    juce::Graphics::ScopedSaveState state (g);
    // An area from x 10.4 to 20.6 is rounded outwards to 10 to 21, then widened to 9 to 22. The
    // saved state above restores the previous clip on return.
    g.reduceClipRegion (area.getSmallestIntegerContainer().expanded (1));
    icon.drawWithin (g, area, placement, 1.0f);
}
} // namespace IconLoader
