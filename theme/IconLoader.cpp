#include "theme/IconLoader.h"

#include <IconShapes.h>

namespace IconLoader
{
namespace
{
    // The shapes the build made from the SVG (resources/make_icon_shapes.py),
    // built into the drawable JUCE's parser would have made from its text.
    std::unique_ptr<juce::Drawable> makeFromShapes (const IconShapes::Icon& icon)
    {
        juce::MemoryInputStream in (icon.shapes, icon.shapesSize, false);
        auto readBox = [&in]
        {
            const auto x = in.readFloat();
            const auto y = in.readFloat();
            const auto w = in.readFloat();
            const auto h = in.readFloat();
            return juce::Rectangle<float> (x, y, w, h);
        };

        const auto area = readBox();
        auto composite = std::make_unique<juce::DrawableComposite>();
        std::vector<juce::DrawableComposite*> groups { composite.get() };

        while (! in.isExhausted())
        {
            const auto kind = in.readByte();

            if (kind == ')')
            {
                groups.back()->resetContentAreaAndBoundingBoxToFitChildren();
                groups.pop_back();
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

                if (kind == 'r')
                    path.addRectangle (readBox());
                else
                    path.loadPathFromStream (in);

                auto* shape = new juce::DrawablePath();
                groups.back()->addChildComponent (shape);
                shape->setPath (std::move (path));
                shape->setFill (juce::Colour ((juce::uint32) in.readInt()));
                element = shape;
            }

            element->setVisible (in.readByte() != 0);
        }

        composite->setContentArea (area);
        composite->resetBoundingBoxToContentArea();
        return composite;
    }
} // namespace

std::unique_ptr<juce::Drawable> loadIcon (const void* data, size_t size, juce::Colour ink)
{
    std::unique_ptr<juce::Drawable> drawable;

    if (const auto* icon = IconShapes::find (data))
        drawable = makeFromShapes (*icon);
    else
        drawable = juce::Drawable::createFromImageData (data, size);

    if (drawable == nullptr)
        drawable = std::make_unique<juce::DrawableComposite>();

    if (ink != juce::Colours::black)
        drawable->replaceColour (juce::Colours::black, ink);

    return drawable;
}
} // namespace IconLoader
