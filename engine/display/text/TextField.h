#pragma once
// The display object that shows text: one render record whose geometry holds
// a textured quad per drawn glyph of a font's atlas. A field takes a font or
// a named text style, alignment, spacing, a colour and a drop shadow, and
// lays itself out again (TextLayout) when the text or a setting changes.
// Characters its font lacks are drawn by a glyph overlay, a child field on
// the font's dynamic font that places the same text and draws only those.
//
// The field is one of its font's users: it lays out and draws only once the
// font reports its texture ready. Fonts and styles live in TextField.cpp,
// the shadow, colours and character colour spans in TextFieldColors.cpp,
// text and layout in TextFieldText.cpp, the render operations in
// TextFieldRender.cpp, the typewriter in TextFieldTypewriter.cpp, the
// counting number and its typing sound in TextFieldNumber.cpp and the
// module-wide list and global events in TextFieldModule.cpp.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math/MathTypes.h"
#include "engine/display/DisplayObject.h"
#include "engine/display/DisplaySound.h"
#include "engine/display/IntrusiveList.h"
#include "engine/display/text/SoundDefinition.h"
#include "engine/display/text/TextLayout.h"
#include "engine/resources/font/FontUser.h"

namespace keld {

class Data;
class FontData;
class KdIndexBuffer;
class Sprite;
class Sound;
class VertexAttributeArray;
struct TextStyle;

// A colour over a run of glyphs (spaces and line breaks take no glyph).
struct CharColorSpan {
    uint16_t firstGlyph = 0;
    uint16_t glyphCount = 0;
    // (R << 24) | (G << 16) | (B << 8) | A.
    uint32_t color = 0;
};

class TextField : public DisplayObject, public FontUser {
public:
    // A style of that name is applied, else the font is loaded at `size`;
    // an empty name leaves the field without font. The bitmap parameters
    // are a bitmap font's grid rows and columns (every caller: 8, 9).
    explicit TextField(const std::string& fontOrStyle = std::string(), int32_t size = 0, int32_t bitmapRows = 8,
                       int32_t bitmapColumns = 9);
    ~TextField() override;

    bool isTextField() const override { return true; }
    // The object's text, ":", the font name, ":", the text.
    std::string toString() const override;

    // --- Fonts and styles (TextField.cpp) -------------------------------------
    // Nothing with the current name and size. A name without a font leaves
    // the field without one.
    void setFont(const std::string& name, int32_t size, int32_t bitmapRows = 8, int32_t bitmapColumns = 9);
    void clearFont();
    // The font's texture is ready (also called by the font for its users).
    void fontReady() override;
    void onGlyphTextureReleased() override;
    // False for an unknown name; a style whose serial and stamp were applied
    // last is not applied again.
    bool setStyle(const std::string& name);
    void applyStyleRecord(const TextStyle& style);
    // y negative keeps the vertical alignment. No re-layout.
    void setAlign(int32_t x, int32_t y);
    void setLineSpacing(float value);
    void setLetterSpacing(float value);
    void setWordWrap(bool on);
    virtual void setLayoutParameter(float value);
    float getLineAdvance() const { return lineSpacing + lineHeight; }
    // The font's texture (or a bitmap font's sheet) is ready.
    bool fontIsReady() const;
    FontData* font() const { return font_; }

    // --- Text and layout (TextFieldText.cpp) ----------------------------------
    // Nothing for the current text; otherwise the text-changed steps.
    virtual void setText(std::string_view value);
    virtual void assignText(std::string_view value);
    const std::string& getText() const { return text; }
    // The text as it was given: the rich source (markup included) while
    // rich text is on, else the plain text.
    std::string getSourceText() const { return richText ? richSource : text; }
    // Simplify, lay out from 0, build the quads, rebuild the colours.
    void textChanged();
    void layout(int32_t fromChar = 0);
    void buildQuads();
    int32_t getLineWidth(int32_t n) const { return textLayout.getLineWidth(n); }
    int32_t lineOfChar(int32_t charIndex) const { return textLayout.lineOfChar(charIndex); }
    int32_t charAtPoint(int32_t lineIndex, float x, float y) const;
    int64_t wordAt(int32_t charIndex) const { return textLayout.wordAt(charIndex); }
    // The caret in front of the character (behind it at a line's end).
    Rectangle caretRect(int32_t charIndex) const;
    static bool canBreakBetween(uint32_t previous, uint32_t next) {
        return TextLayout::canBreakBetween(previous, next);
    }
    // (lines - 1) × box width + the last line's width; with no lines the
    // text width after a re-layout when the inputs changed.
    virtual float getTextRunLength();
    // Lays out again when spacing or box size changed since the last
    // measurement.
    float getTextWidth(bool scaled);
    float getTextHeight(bool scaled);
    // What the layout reads from this field.
    const TextLayoutInput& layoutInput();

    // --- Shadow and colours (TextFieldColors.cpp) ----------------------------
    void setShadow(int32_t rgb, float alpha, float offsetX, float offsetY);
    void clearShadow();
    // Makes the colour array and puts it in the geometry.
    virtual void ensureColorArray();
    // Also the glyph overlay's colour (alpha 1).
    void setColor(int32_t red, int32_t green, int32_t blue, float newAlpha = -1.0f) override;
    void buildColorArray();
    void fillTextColors();
    // int(alpha × 255) in 0-253, else 255.
    static uint8_t colorAlphaByte(float alpha);
    // The material colour for this frame; false when nothing is to be drawn.
    bool prepareRenderRecord(RenderRecord* record) override;

    // --- Render operations (TextFieldRender.cpp) --------------------------------
    // The draw range: the quads drawn (the shared quad indices), and the
    // draw flag.
    void updateRevealRange();
    void setupRenderRecordIndices() override { updateRevealRange(); }
    // Re-lays out when an input changed, then submits the record.
    void submitRenderRecord(RenderRecord* record) override;
    // The text's rectangle through the world and view-projection matrices:
    // behind the far plane or clear of the screen.
    bool isCulled() override;
    void onDimensionsChanged() override;
    void writeBatchIndices(RenderRecord& record, VertexBatch& batch, bool flipped) override;
    // Six indices per quad from firstVertex on, four vertices apart.
    static void fillQuadIndices(uint16_t* out, int32_t quads, int32_t firstVertex, bool flipped);
    // The base's, then the field's own index buffers.
    void destroyRenderRecords() override;
    // Where a caret after the text goes.
    Vector2 getEndPosition() const;
    // A text field keeps its texture to its font.
    void setTexture(const std::string&, float = 0.0f, float = 0.0f) override {}
    void setTextureRegion(float, float, float, float) override {}
    // The field's quad indices, grown to hold `quads` quads (null without a
    // renderer).
    KdIndexBuffer* ensureQuadIndices(int32_t quads);
    // Every field drawing its plain quad indices (not the typewriter's
    // reveal order) points its primary draw range at `shared`, a buffer of
    // the same pattern for `sharedQuads` quads, when its quads fit; a field
    // still pointing at `previous` (a shared buffer let go) that cannot
    // takes its own indices back.
    static void useSharedQuadIndices(KdIndexBuffer* shared, int32_t sharedQuads, KdIndexBuffer* previous);

    // --- Rich text (TextFieldRich.cpp) -------------------------------------------
    // Markup mixes plain characters with inline images "[{name:key:value...}]"
    // and style spans "[[style:content]]"; an image name "<action>" is the
    // glyph of an input action. The grammar has no escape, so text from
    // outside (chat lines, player names) is shown by fields in plain mode and
    // never pasted into rich markup (label arguments pass through
    // escapeLabelArgument).
    struct MarkupDelimiters {
        char open[8] = {};
        char close[8] = {};
        uint8_t openLength = 0, closeLength = 0, totalLength = 0;
        MarkupDelimiters(std::string_view openText, std::string_view closeText);
        std::string_view openView() const { return {open, openLength}; }
        std::string_view closeView() const { return {close, closeLength}; }
    };
    struct InlineImage {
        // Image, atlas frame or glyph name; "fill" is an untextured sprite,
        // empty only reserves space.
        std::string name;
        std::string label;
        std::string labelStyle;
        // Child of the field; null for an empty name.
        TypedReference<Sprite> sprite;
        // Child of `sprite`; copies made by "num" share the first image's.
        TypedReference<TextField> labelField;
        float x = 0.0f, y = 0.0f;
        float width = 0.0f, height = 0.0f;
        float maxWidth = 0.0f, maxHeight = 0.0f;
        float marginLeft = 0.0f, marginRight = 0.0f;
        float scale = 1.0f;
        float rotation = 0.0f;
        float alpha = 1.0f;
        // 0xRRGGBB; negative: none.
        int32_t color = -1;
        int32_t charIndex = 0;
        // 0 top, 1 bottom, 6 centre.
        uint8_t vAlign = 6;
        // 1: before the character at charIndex, 0: after it.
        uint8_t beforeChar = 1;
        int32_t lineIndex = 0;
        uint8_t matchColor = 0;
    };
    struct StyleSpan {
        // Byte positions in the markup: opening delimiter, content, end of
        // the closing delimiter.
        int32_t sourceStart = 0, contentStart = 0, contentEnd = 0, sourceEnd = 0;
        // Characters of the plain text, end exclusive.
        int32_t firstChar = 0, endChar = 0;
        std::string styleName;
        const TextStyle* style = nullptr;
    };
    // Bounds on markup that could come from outside.
    static constexpr int32_t kMaxImageCopies = 64;
    static constexpr int32_t kMaxInlineImages = 256;
    static constexpr int32_t kMaxLabelDepth = 4;

    void enableRichText();
    void disableRichText();
    // Rebuilds the plain text, the images and the spans from the text set
    // (run by every text change of a rich field).
    void parseRichText();
    // The rich-text part of a text change: parse, sub-fields, layout, quads
    // and the sub-fields' markup.
    void richTextChanged();
    // Reads one image's ":key:value" list (markup from the ":" after its
    // name, up to the end of the markup); returns where it stopped.
    size_t parseImageAttributes(std::string_view markup, InlineImage& image, int32_t& copies);
    void createStyleSubFields();
    // Destroys the images' sprites and forgets the records.
    void dropInlineObjects();
    // A sub-field answers for its parent field.
    Sprite* getInlineObject(int32_t index);
    Sprite* getLastInlineObject();
    InlineImage* getInlineImage(int32_t index);
    int32_t inlineImageCount() const { return int32_t(inlineImages.size()); }
    int32_t styleSpanCount() const { return styleSpanCount_; }
    const StyleSpan* getStyleSpan(int32_t index) const {
        return index >= 0 && index < styleSpanCount_ ? &styleSpans[size_t(index)] : nullptr;
    }
    int32_t subFieldCount() const { return int32_t(subFields.size()); }
    TextField* getSubField(int32_t index) const;
    // --- Colour spans, number animation, typewriter -------------------------------
    // Character colours (TextFieldColors.cpp), plain text only: each does
    // nothing while rich text is on.
    void enableCharColors();
    void disableCharColors();
    // start and count in characters; the span is cut at the text's end.
    void setCharacterColor(int32_t start, int32_t count, int32_t rgb, float alpha);
    // Plain text: occurrences first..last (-1: to the end). Rich text: every
    // occurrence outside markup is wrapped once in a generated style; false
    // when the field's font can make no style or nothing was wrapped.
    bool setSubstringColor(std::string_view substring, int32_t rgb, int32_t firstOccurrence,
                           int32_t lastOccurrence = -1);
    // line from 0; a line past the end colours nothing.
    void setLineColor(int32_t line, int32_t rgb);
    void applyColorSpan(const CharColorSpan& span);
    // The rich source with every occurrence of `substring` outside markup
    // wrapped as "[[style:substring]]"; occurrences already wrapped so stay
    // as they are. `found` tells whether any occurrence is so wrapped now.
    // Markup is what the delimiters enclose.
    static std::string wrapOccurrencesInStyle(std::string_view source, std::string_view substring,
                                              std::string_view style, bool& found,
                                              const MarkupDelimiters& spans = MarkupDelimiters("[[", "]]"),
                                              const MarkupDelimiters& images = MarkupDelimiters("[{", "}]"));

    // Number animation and typing sound (TextFieldNumber.cpp). "animNum"
    // runs from start to end; the text shows it at the start (immediate)
    // and at the end of the animation only.
    void animateNumber(int easing, const std::string& format, bool immediate, float start, float end,
                       float duration, float delay);
    // Starts from the current text read as a number.
    void animateNumberFromText(int easing, const std::string& format, bool immediate, float end, float duration,
                               float delay);
    void showAnimatedNumber();
    // Exactly one floating conversion (f F e E g G, with flags, width and
    // precision) and any number of "%%".
    static bool isNumberFormat(std::string_view format);
    void startTypingSound();
    void stopTypingSound();

    // Typewriter (TextFieldTypewriter.cpp): reveals `rate` characters per
    // second after `delay` seconds, in every sub-field too.
    void startTypewriter(float rate, float delay);
    void finishTypewriter();
    // Once per frame while the typewriter runs.
    void updateTypewriter();

    // --- Language switch (TextFieldModule.cpp) ---------------------------------
    virtual void saveFontForLanguageChange();
    virtual void restoreFontAfterLanguageChange();

    // --- Setting text, formats and fitting (TextFieldText.cpp, TextFieldFormat.cpp)
    // setText with the label's text in the current language; remembers the id.
    void setLabel(int32_t id);
    // printf-style through one shared 2048-byte buffer: longer output is cut
    // at 2047 bytes. Nothing when the result is the current text.
    void setTextFormatted(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // On a plain field only the appended characters are laid out; the label
    // id stays.
    void appendText(std::string_view value);
    void appendFormatted(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Only on a field from a layout document: replaces every occurrence in
    // that document's text (fromLayoutText) or in the current text.
    void replaceInLayoutText(std::string_view search, std::string_view replacement, bool fromLayoutText);
    // "" (a default font when there is none), a style or font name, or
    // "font,size,align,lineSpacing,shadow" (see the source).
    void setFormat(const std::string& format);
    // The keys of a layout-document entry (see the source).
    void applyAttributes(const Data& node) override;
    // Box := the unscaled text size; forgets a remembered fit.
    void sizeToText();
    // Scales the field (never below 0.2) so that its text fits w × h (h 0 or
    // less: any height); non-finite arguments are refused.
    void fitToBox(float w, float h, float maxScale);
    // As fitToBox, and fitted again after every text change.
    void fitToBoxRemembered(float w, float h, float maxScale);
    void fitToCurrentBox() { fitToBox(width, height, 1.0f); }
    void fitToCurrentBoxRemembered() { fitToBoxRemembered(width, height, 1.0f); }
    // The laid-out text's edges in the parent's space, by the alignment.
    float getTextTop();
    float getTextBottom();
    float getTextLeft();
    float getTextRight();
    float getTextCenterX();
    float getTextCenterY();

    // --- Fields -----------------------------------------------------------------
    std::string fontName;
    std::string styleName;
    int32_t fontSize = 0;
    bool wordWrap = false;
    bool fitRemembered = false;
    // 2 left, 3 right, 6 centre / 0 top, 1 bottom, 6 centre (y points up).
    uint8_t alignX = 2;
    uint8_t alignY = 1;
    float lineSpacing = 0.0f;
    float letterSpacing = 0.0f;
    float layoutParameter = 0.0f;
    float fitWidth = 0.0f, fitHeight = 0.0f, fitMaxScale = 1.0f;
    SoundDefinition typingSound{"", -1, "", 0, 0, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f};
    ListLinks<TextField> allFieldsLinks;
    // Quad indices (0, 1, 2, 3, 0, 2 per quad), grown on demand.
    KdIndexBuffer* indexBuffer = nullptr;
    int32_t indexBufferQuads = 0;
    KdIndexBuffer* revealIndexBuffer = nullptr;
    VertexAttributeArray* positions = nullptr;
    VertexAttributeArray* texCoords = nullptr;
    // Made on demand (shadow, character colours).
    VertexAttributeArray* vertexColors = nullptr;
    TypedReference<TextField> glyphOverlay;
    TypedReference<TextField> parentField;
    bool richText = false;
    bool isSubField = false;
    bool isGlyphOverlay = false;
    std::string richSource;
    float builtWidth = -1.0f, builtHeight = -1.0f;
    std::string text;
    int32_t quadCapacity = 0;
    int32_t drawnGlyphCount = 0;
    int32_t glyphCount = 0;
    float cachedLetterSpacing = 0.0f, cachedLineSpacing = 0.0f;
    uint8_t cachedAlignX = 2, cachedAlignY = 1;
    float cachedWidth = -1.0f, cachedHeight = -1.0f;
    // Colour and alpha byte the colour array was last filled with.
    int32_t colorKey = -1;
    float revealDelay = 0.0f;
    bool hasCharColors = false;
    int32_t appliedStyleSerial = -1, appliedStyleStamp = -1;
    float textWidth = 0.0f, textHeight = 0.0f;
    float lineHeight = -1.0f;
    float revealedCount = 0.0f;
    float revealStartDelay = 0.0f;
    bool typewriter = false;
    bool layoutDirty = true;
    bool shadowOn = false;
    bool hasVisibleGlyphs = false;
    bool hasInputGlyphs = false;
    float endX = 0.0f, endY = 0.0f;
    uint8_t shadowR = 0, shadowG = 0, shadowB = 0;
    float shadowAlpha = 0.5f;
    float shadowOffsetX = -1.0f, shadowOffsetY = -1.0f;
    // Font held across a language switch.
    int16_t savedFontSize = 0;
    uint8_t savedFontKind = 0;
    int8_t savedFontSlot = 0;
    int16_t labelId = -1;
    TextLayout textLayout;

    // --- Rich text fields --------------------------------------------------------
    MarkupDelimiters imageMarkup{"[{", "}]"};
    MarkupDelimiters styleMarkup{"[[", "]]"};
    // In markup order; records keep their address while they exist.
    std::vector<std::unique_ptr<InlineImage>> inlineImages;
    // Only the first styleSpanCount() entries are live; the rest are kept
    // for reuse.
    std::vector<StyleSpan> styleSpans;
    // Fields drawing the characters of spans in another font.
    std::vector<TypedReference<TextField>> subFields;
    // How deep this field sits in image labels (0: not a label).
    int32_t labelDepth = 0;
    // Colour spans, number animation, typewriter.
    std::vector<CharColorSpan> charColorSpans;
    // The values behind the "animNum" and "animFormat" properties.
    float animNum = 0.0f;
    std::string animFormat;
    // The looping typing sound while it plays; null once the sound system
    // has deleted it.
    SoundReference typingSoundInstance;
    // Set once a typing sound's start or stop was put on the global delay
    // object: a field that never scheduled one has nothing there to cancel
    // (most never do, and the search walks every pending call).
    bool typingCallsScheduled = false;
    // Characters per second.
    float revealRate = 60.0f;
    bool typewriterListening = false;

    // --- Fields: setting text, formats and fitting ------------------------------
    // Where the last layout started (appending lays out the new characters).
    int32_t lastLayoutFrom = 0;

    using AllFields = IntrusiveList<TextField, &TextField::allFieldsLinks>;
    // Every text field, in construction order.
    static AllFields& allFields();

private:
    // Fonts drawing from this field's atlas and texture binding.
    void applyFontMaterial();
    // Recomputes the has-something-to-draw flag.
    void refreshDrawFlag();
    // Makes or feeds the glyph overlay for characters the font lacks.
    void updateGlyphOverlay();
    // Resizes the position and texture arrays to the layout's quads and
    // copies them in.
    void copyQuads();
    void queueDimensionChange();
    // Writes `quads` quads' worth of colour into the array, clipped to it.
    // Writes the span into this field's own colour array.
    void paintSpan(const CharColorSpan& span);
    // Rich text: every drawn glyph's colour and its shadow's, from its style
    // or the field.
    void fillRichColors();
    // The typewriter's listener and the typing sound go with the field.
    void releaseAnimationSide();
    void updateRichRevealRange();
    // Inline images show once the reveal reached their character.
    void revealInlineImages(int32_t position);
    void fillColors(int32_t firstVertex, int32_t vertexCount, uint8_t r, uint8_t g, uint8_t b, uint8_t a);

    FontData* font_ = nullptr;
    TextLayoutInput input_;
    int32_t styleSpanCount_ = 0;
    // Layout inputs of the images and spans, rebuilt with them.
    std::vector<LayoutImage> layoutImages_;
    std::vector<LayoutSpan> layoutSpans_;
    // Rich-text helpers (TextFieldRich.cpp).
    void setUpImageSprite(InlineImage& image, bool withLabel);
    void buildImageLabel(InlineImage& image);
    void refreshLayoutSpans();
    void placeInlineImages();
    static void inlineImagesPlaced(void* owner);
    // Whether this field draws the span's characters: yes unless it draws
    // an outline font and the span's glyphs come from another texture.
    bool spanUsesOwnGlyphSet(const StyleSpan& span) const;
};

}  // namespace keld
