/*
 * Implements the GPU device on OpenGL 3.3 by recording first and drawing later. Between frames the
 * setters fill one pending draw, and submit adds it to a list that refers to shared vertex and
 * uniform arrays. frame() uploads the vertices once, groups the draws by view, replays the views
 * in id order and copies the off-screen back buffer to the window. Resources sit in slot tables
 * behind 16-bit handles, which are looked up again at replay, so a draw whose program has been
 * destroyed is skipped. init() must succeed before resources or frames can be made.
 */
#include "platform/gpu/gl_device.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <utility>

#include "platform/gpu/gl_functions.h"

namespace morvath::gpu {
namespace {

constexpr std::size_t kStages = 4;
// glGetUniformLocation itself returns -1 for a name the program does not use, so "not asked yet"
// needs a different value.
constexpr GLint kUnknownLocation = -2;

// A table of resources addressed by 16-bit handles; freed slots are used again.
template <typename Item>
class Slots {
public:
    // The index of a fresh slot, or Handle::kInvalid when every index is taken.
    std::uint16_t add(Item item) {
        // The index freed last is handed out first. A handle holds nothing but the index, so
        // callers must drop it once its resource is destroyed: the same number may soon stand for
        // another one.
        if (!free_.empty()) {
            const std::uint16_t index = free_.back();
            free_.pop_back();
            items_[index] = std::move(item);
            return index;
        }
        // The highest index given out is 0xFFFE, since 0xFFFF is the invalid handle.
        if (items_.size() >= 0xFFFF) return 0xFFFF;
        items_.push_back(std::move(item));
        return static_cast<std::uint16_t>(items_.size() - 1);
    }
    Item* find(std::uint16_t index) {
        // An invalid handle needs no test of its own: the table never holds more than 0xFFFF
        // items, so index 0xFFFF is always out of range. The pointer holds until the next add,
        // which may move the items.
        return index < items_.size() && items_[index].alive ? &items_[index] : nullptr;
    }
    // The index must be alive, or it would enter the free list twice and be given to two
    // resources; the destroy methods make sure with find. GL objects must be deleted beforehand,
    // because overwriting the item loses their names.
    void remove(std::uint16_t index) {
        items_[index] = Item{};
        free_.push_back(index);
    }
    template <typename Fn>
    void forEachAlive(Fn fn) {
        for (std::size_t i = 0; i < items_.size(); ++i)
            if (items_[i].alive) fn(static_cast<std::uint16_t>(i), items_[i]);
    }
    void clear() {
        items_.clear();
        free_.clear();
    }

private:
    std::vector<Item> items_;
    std::vector<std::uint16_t> free_;
};

// A plain texture has only `texture`, a write-only target only `renderbuffer`. A multisampled
// target that is also sampled has both: draws go to the renderbuffer, and the resolve fills the
// texture.
struct GlTexture {
    bool alive = false;
    TextureDesc desc;
    GLuint texture = 0;       // what is sampled (the resolved picture of a multisampled target)
    GLuint renderbuffer = 0;  // what is drawn into when it is multisampled or write-only
};

// The size is copied from the colour target, so replay needs no texture lookup for it.
struct GlFrameBuffer {
    bool alive = false;
    GLuint fbo = 0;
    GLuint resolveFbo = 0;  // the colour texture alone, for resolving a multisampled target
    TextureHandle colour;
    TextureHandle depth;
    int width = 0;
    int height = 0;
};

struct GlProgram {
    bool alive = false;
    GLuint program = 0;
    std::vector<GLint> locations;  // by uniform index, kUnknownLocation until looked up
};

struct GlUniform {
    bool alive = false;
    std::string name;
    UniformType type = UniformType::Vec4;
};

struct Binding {
    UniformHandle sampler;
    TextureHandle texture;
    std::uint32_t flags = sampler::kFromTexture;
};

// One recorded draw. `first` and `count` pick vertices out of transient_, `uniformFirst` and
// `uniformCount` pick entries out of uniformValues_, so both arrays must stay untouched until
// frame() has replayed the draw.
struct Draw {
    ViewId view = 0;
    ProgramHandle program;
    std::uint64_t state = 0;
    std::uint32_t first = 0;
    std::uint32_t count = 0;
    std::array<Binding, kStages> bindings{};
    std::uint32_t uniformFirst = 0;
    std::uint32_t uniformCount = 0;
};

GLenum internalFormatOf(TextureFormat format) { return format == TextureFormat::D24S8 ? GL_DEPTH24_STENCIL8 : GL_RGBA8; }

class GlDevice final : public Device {
public:
    explicit GlDevice(std::unique_ptr<plat::GlContext> context) : context_(std::move(context)) {}
    ~GlDevice() override { shutdown(); }

    // Starts from a clean state by shutting down a running device first. The checks up to the
    // version test create no GL objects, so their failures can simply return; a failure after that
    // has to go through shutdown().
    bool init(const InitParams& params) override {
        shutdown();
        callbacks_ = params.callbacks;
        if (context_ == nullptr || !context_->makeCurrent()) {
            trace("OpenGL: no context\n");
            return false;
        }
        std::string missing;
        if (!gl_.load(*context_, missing)) {
            trace("OpenGL: entry point %s missing\n", missing.c_str());
            return false;
        }
        GLint major = 0;
        GLint minor = 0;
        gl_.GetIntegerv(GL_MAJOR_VERSION, &major);
        gl_.GetIntegerv(GL_MINOR_VERSION, &minor);
        // 3.2 is refused, while 3.3 and 4.0 pass.
        if (major < 3 || (major == 3 && minor < 3)) {
            trace("OpenGL: version %d.%d is below 3.3\n", major, minor);
            return false;
        }
        gl_.GetIntegerv(GL_MAX_SAMPLES, &maxSamples_);
        gl_.GetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize_);
        gl_.GetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxRenderbufferSize_);
        const auto* renderer = reinterpret_cast<const char*>(gl_.GetString(GL_RENDERER));
        const auto* version = reinterpret_cast<const char*>(gl_.GetString(GL_VERSION));
        rendererName_ = std::string("OpenGL ") + (renderer != nullptr ? renderer : "");
        trace("OpenGL: %s, version %s, up to %d samples\n", renderer != nullptr ? renderer : "?",
              version != nullptr ? version : "?", maxSamples_);

        // The core profile draws only with a vertex array bound. This one remembers the attribute
        // layout together with vbo_, so frame() refills that same buffer and need not describe the
        // layout again. The offsets are 0, 12 and 20 bytes with a stride of 36, and attributes 0
        // to 2 match the names bound in createProgram.
        gl_.GenVertexArrays(1, &vao_);
        gl_.BindVertexArray(vao_);
        gl_.GenBuffers(1, &vbo_);
        gl_.BindBuffer(GL_ARRAY_BUFFER, vbo_);
        gl_.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, x)));
        gl_.VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, u)));
        gl_.VertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, r)));
        for (GLuint attribute = 0; attribute < 3; ++attribute) gl_.EnableVertexAttribArray(attribute);
        gl_.PixelStorei(GL_UNPACK_ALIGNMENT, 4);
        gl_.PixelStorei(GL_PACK_ALIGNMENT, 4);

        // Set before the back buffer is made, because drainErrors() reports nothing and shutdown()
        // returns at once while this is false.
        initialised_ = true;
        // Counted in whole vertices: the default 6291456 bytes at 36 each give 174762.
        transientCapacity_ = params.transientVertexBytes / sizeof(Vertex);
        transient_.reserve(transientCapacity_);
        if (!makeBackBuffer(std::max(1u, params.width), std::max(1u, params.height))) {
            trace("OpenGL: cannot make a %ux%u back buffer\n", params.width, params.height);
            shutdown();
            return false;
        }
        vsync_ = params.vsync;
        context_->setSwapInterval(vsync_ ? 1 : 0);
        // Errors left over from starting up are dropped here, so the first frame does not report
        // them.
        drainErrors();
        return true;
    }

    // Deletes the GL objects while the tables still hold their names, then empties the tables,
    // which ends every handle. Does nothing on a device that is not running, so the destructor and
    // init() can call it freely.
    void shutdown() override {
        if (!initialised_) return;
        context_->makeCurrent();
        // Only the framebuffer objects go here. Their colour and depth targets are entries of
        // textures_ and are deleted by the next walk, so nothing is deleted twice.
        frameBuffers_.forEachAlive([&](std::uint16_t, GlFrameBuffer& fb) { deleteFrameBufferObjects(fb); });
        textures_.forEachAlive([&](std::uint16_t, GlTexture& texture) { deleteTextureObjects(texture); });
        programs_.forEachAlive([&](std::uint16_t, GlProgram& program) { gl_.DeleteProgram(program.program); });
        frameBuffers_.clear();
        textures_.clear();
        programs_.clear();
        uniforms_.clear();
        for (auto& [flags, object] : samplers_) gl_.DeleteSamplers(1, &object);
        samplers_.clear();
        deleteBackBuffer();
        gl_.DeleteBuffers(1, &vbo_);
        gl_.DeleteVertexArrays(1, &vao_);
        vbo_ = vao_ = 0;
        views_ = {};
        discardFrame();
        transient_ = {};
        screenshotPath_.clear();
        initialised_ = false;
    }

    // Rebuilds the back buffer only when the size changes. If that fails, the stored size stays 0
    // × 0 and frame() draws nothing; as the requested sides are at least 1, the next reset with
    // any size tries again.
    void reset(std::uint32_t width, std::uint32_t height, bool vsync) override {
        if (!initialised_) return;
        width = std::max(1u, width);
        height = std::max(1u, height);
        if (width != backWidth_ || height != backHeight_) {
            deleteBackBuffer();
            if (!makeBackBuffer(width, height)) trace("OpenGL: cannot make a %ux%u back buffer\n", width, height);
        }
        if (vsync != vsync_) {
            vsync_ = vsync;
            context_->setSwapInterval(vsync ? 1 : 0);
        }
    }

    plat::PixelSize windowSize() const override { return context_ != nullptr ? context_->drawableSize() : plat::PixelSize{}; }

    bool supportsMsaa(TextureFormat, unsigned samples) const override {
        // Every colour- and depth-renderable format takes up to GL_MAX_SAMPLES samples.
        return initialised_ && samples >= 2 && static_cast<int>(samples) <= maxSamples_;
    }

    std::string rendererName() const override { return rendererName_; }

    // Chooses the storage from the description: a renderbuffer for multisampled or write-only
    // targets, and a texture for whatever may be sampled. Sizes, sample counts and pixel data are
    // checked before the first GL object is made, so those refusals leave nothing to delete.
    TextureHandle createTexture(const TextureDesc& desc, std::span<const std::uint32_t> pixels) override {
        if (!initialised_ || desc.width == 0 || desc.height == 0) return {};
        // Widened first, because 65535 × 65535 does not fit in an int.
        const std::size_t count = std::size_t{desc.width} * desc.height;
        const bool colour = desc.format == TextureFormat::BGRA8;
        if (!pixels.empty() && (!colour || pixels.size() < count)) return {};
        const bool multisampled = desc.renderTarget && desc.msaaSamples >= 2;
        const bool useRenderbuffer = multisampled || (desc.renderTarget && desc.writeOnly);
        const int limit = useRenderbuffer ? maxRenderbufferSize_ : maxTextureSize_;
        if (desc.width > limit || desc.height > limit) return {};
        if (multisampled && !supportsMsaa(desc.format, desc.msaaSamples)) return {};

        // Empties the error queue so that an error found after the allocation belongs to this
        // texture.
        drainErrors();
        GlTexture texture;
        texture.alive = true;
        texture.desc = desc;
        if (useRenderbuffer) {
            gl_.GenRenderbuffers(1, &texture.renderbuffer);
            gl_.BindRenderbuffer(GL_RENDERBUFFER, texture.renderbuffer);
            if (multisampled)
                gl_.RenderbufferStorageMultisample(GL_RENDERBUFFER, desc.msaaSamples, internalFormatOf(desc.format),
                                                   desc.width, desc.height);
            else
                gl_.RenderbufferStorage(GL_RENDERBUFFER, internalFormatOf(desc.format), desc.width, desc.height);
        }
        // A 4-sample colour target gets this single-sample texture beside its renderbuffer. A
        // write-only depth target with 4 samples has only the renderbuffer.
        if (!(desc.renderTarget && desc.writeOnly)) {
            gl_.GenTextures(1, &texture.texture);
            gl_.BindTexture(GL_TEXTURE_2D, texture.texture);
            // Only level 0 is ever filled. Naming it the last level keeps the texture complete
            // under a mipmap filter too.
            gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
            // This format and type pair reads each pixel as one word 0xAARRGGBB whatever the
            // host's byte order: 0xFF112233 is alpha FF, red 11, green 22, blue 33.
            if (colour)
                gl_.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, desc.width, desc.height, 0, GL_BGRA,
                               GL_UNSIGNED_INT_8_8_8_8_REV, pixels.empty() ? nullptr : pixels.data());
            else
                gl_.TexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH24_STENCIL8, desc.width, desc.height, 0, GL_DEPTH_STENCIL,
                               GL_UNSIGNED_INT_24_8, nullptr);
        }
        if (drainErrors()) {
            deleteTextureObjects(texture);
            return {};
        }
        const std::uint16_t index = textures_.add(texture);
        // With no index left, the objects just made are deleted and the 0xFFFF returned below is
        // the invalid handle.
        if (index == TextureHandle::kInvalid) deleteTextureObjects(texture);
        return {index};
    }

    // Write-only targets have no texture to fill and are ignored, as are depth formats and pixel
    // lists that are too short. Extra pixels are not read.
    void updateTexture(TextureHandle handle, std::span<const std::uint32_t> pixels) override {
        GlTexture* texture = textures_.find(handle.index);
        if (texture == nullptr || texture->texture == 0 || texture->desc.format != TextureFormat::BGRA8) return;
        if (pixels.size() < std::size_t{texture->desc.width} * texture->desc.height) return;
        gl_.BindTexture(GL_TEXTURE_2D, texture->texture);
        gl_.TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, texture->desc.width, texture->desc.height, GL_BGRA,
                          GL_UNSIGNED_INT_8_8_8_8_REV, pixels.data());
    }

    // Takes over both textures at once: on failure they are destroyed too, so the caller must not
    // use either handle after the call. The depth target may be left out; when given, it must have
    // the colour target's size.
    FrameBufferHandle createFrameBuffer(TextureHandle colourHandle, TextureHandle depthHandle) override {
        GlTexture* colour = textures_.find(colourHandle.index);
        GlTexture* depth = textures_.find(depthHandle.index);
        const auto fail = [&] {
            destroy(colourHandle);
            destroy(depthHandle);
            return FrameBufferHandle{};
        };
        if (colour == nullptr || colour->desc.format != TextureFormat::BGRA8 || !colour->desc.renderTarget) return fail();
        if (depth != nullptr && (depth->desc.width != colour->desc.width || depth->desc.height != colour->desc.height))
            return fail();
        GlFrameBuffer fb;
        fb.alive = true;
        fb.colour = colourHandle;
        fb.depth = depth != nullptr ? depthHandle : TextureHandle{};
        fb.width = colour->desc.width;
        fb.height = colour->desc.height;
        gl_.GenFramebuffers(1, &fb.fbo);
        gl_.BindFramebuffer(GL_FRAMEBUFFER, fb.fbo);
        attach(GL_COLOR_ATTACHMENT0, *colour);
        if (depth != nullptr) attach(GL_DEPTH_STENCIL_ATTACHMENT, *depth);
        bool complete = gl_.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        // Only a multisampled colour target that is also sampled has both objects. Its texture
        // gets a framebuffer of its own, because replayView resolves by copying from one
        // framebuffer to another.
        if (complete && colour->renderbuffer != 0 && colour->texture != 0) {
            gl_.GenFramebuffers(1, &fb.resolveFbo);
            gl_.BindFramebuffer(GL_FRAMEBUFFER, fb.resolveFbo);
            gl_.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour->texture, 0);
            complete = gl_.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        }
        gl_.BindFramebuffer(GL_FRAMEBUFFER, 0);
        // drainErrors() stands first so that the queue is emptied even when the framebuffer is
        // incomplete.
        if (drainErrors() || !complete) {
            deleteFrameBufferObjects(fb);
            return fail();
        }
        const std::uint16_t index = frameBuffers_.add(fb);
        if (index == FrameBufferHandle::kInvalid) {
            deleteFrameBufferObjects(fb);
            return fail();
        }
        return {index};
    }

    ProgramHandle createProgram(std::string_view vertexSource, std::string_view fragmentSource) override {
        if (!initialised_) return {};
        // Both shaders are compiled before either result is looked at, so one call traces the
        // mistakes of both.
        const GLuint vertex = compile(GL_VERTEX_SHADER, vertexSource);
        const GLuint fragment = compile(GL_FRAGMENT_SHADER, fragmentSource);
        GLuint program = 0;
        if (vertex != 0 && fragment != 0) {
            program = gl_.CreateProgram();
            gl_.AttachShader(program, vertex);
            gl_.AttachShader(program, fragment);
            // Locations take effect only at linking, so they are bound before it. They must agree
            // with the attribute pointers set in init().
            gl_.BindAttribLocation(program, 0, "a_position");
            gl_.BindAttribLocation(program, 1, "a_texcoord0");
            gl_.BindAttribLocation(program, 2, "a_color0");
            gl_.BindFragDataLocation(program, 0, "fragColor");
            gl_.LinkProgram(program);
            GLint linked = GL_FALSE;
            gl_.GetProgramiv(program, GL_LINK_STATUS, &linked);
            if (linked != GL_TRUE) {
                char log[2048] = {};
                gl_.GetProgramInfoLog(program, sizeof log, nullptr, log);
                trace("OpenGL: program link failed: %s\n", log);
                gl_.DeleteProgram(program);
                program = 0;
            }
        }
        // The linked program no longer needs the shader objects. While they are attached to a
        // living program, GL puts off the actual deletion.
        if (vertex != 0) gl_.DeleteShader(vertex);
        if (fragment != 0) gl_.DeleteShader(fragment);
        if (program == 0) return {};
        GlProgram made;
        made.alive = true;
        made.program = program;
        const std::uint16_t index = programs_.add(std::move(made));
        if (index == ProgramHandle::kInvalid) gl_.DeleteProgram(program);
        return {index};
    }

    // Makes no GL call. The name is looked up in a program when a draw first uses the uniform with
    // it, so a uniform can be made before any program and serve several.
    UniformHandle createUniform(std::string_view name, UniformType type) override {
        return {uniforms_.add(GlUniform{true, std::string(name), type})};
    }

    void destroy(TextureHandle handle) override {
        GlTexture* texture = textures_.find(handle.index);
        if (texture == nullptr) return;
        deleteTextureObjects(*texture);
        textures_.remove(handle.index);
    }

    void destroy(FrameBufferHandle handle) override {
        GlFrameBuffer* fb = frameBuffers_.find(handle.index);
        if (fb == nullptr) return;
        // The handles are copied out first, because remove() resets the slot that `fb` points to.
        const TextureHandle colour = fb->colour;
        const TextureHandle depth = fb->depth;
        deleteFrameBufferObjects(*fb);
        frameBuffers_.remove(handle.index);
        // Views that drew here go back to the back buffer. Otherwise they would draw into
        // whichever framebuffer takes this index next.
        for (ViewSettings& view : views_)
            if (view.frameBuffer == handle) view.frameBuffer = {};
        destroy(colour);
        destroy(depth);
    }

    void destroy(ProgramHandle handle) override {
        GlProgram* program = programs_.find(handle.index);
        if (program == nullptr) return;
        gl_.DeleteProgram(program->program);
        programs_.remove(handle.index);
    }

    void destroy(UniformHandle handle) override {
        if (uniforms_.find(handle.index) != nullptr) uniforms_.remove(handle.index);
    }

    // View settings are read when frame() replays the view, not when a draw is submitted. A change
    // in mid-frame therefore also applies to the draws already submitted to that view.
    void setViewRect(ViewId view, ViewRect rect) override {
        if (view < kMaxViews) views_[view].rect = rect;
    }

    void setViewClear(ViewId view, std::uint8_t flags, std::uint32_t rgba, float depth, std::uint8_t stencil) override {
        if (view >= kMaxViews) return;
        views_[view].clearFlags = flags;
        views_[view].rgba = rgba;
        views_[view].depth = depth;
        views_[view].stencil = stencil;
    }

    void setViewFrameBuffer(ViewId view, FrameBufferHandle frameBuffer) override {
        if (view < kMaxViews) views_[view].frameBuffer = frameBuffer;
    }

    // Replay skips views without draws; the touch makes such a view clear all the same.
    void touch(ViewId view) override {
        if (view < kMaxViews) touched_[view] = true;
    }

    std::uint32_t availTransientVertices(std::uint32_t wanted) const override {
        // The inner minimum keeps the subtraction from going below zero. With room for 174762
        // vertices and 174760 in use, asking for 6 gives 2.
        const std::size_t left = transientCapacity_ - std::min<std::size_t>(transientCapacity_, transient_.size());
        return static_cast<std::uint32_t>(std::min<std::size_t>(wanted, left));
    }

    // All or nothing: when the vertices do not fit, none is copied and the refusal lasts until the
    // next submit, even if a smaller set is given in between. After a first set of 6 vertices, a
    // set of 3 is recorded as first 6, count 3. A second set before submit replaces the range, but
    // the earlier vertices keep their room for the frame.
    bool setVertices(std::span<const Vertex> vertices) override {
        if (availTransientVertices(static_cast<std::uint32_t>(vertices.size())) < vertices.size()) {
            pending_.count = 0;
            verticesRefused_ = true;
            return false;
        }
        pending_.first = static_cast<std::uint32_t>(transient_.size());
        pending_.count = static_cast<std::uint32_t>(vertices.size());
        transient_.insert(transient_.end(), vertices.begin(), vertices.end());
        return true;
    }

    void setUniform(UniformHandle uniform, const Vec4& value) override {
        // Values are appended and replayed in this order, so of two values for one uniform in the
        // same draw the later one counts.
        uniformValues_.emplace_back(uniform, value);
        ++pending_.uniformCount;
    }

    void setTexture(std::uint8_t stage, UniformHandle samplerUniform, TextureHandle texture,
                    std::uint32_t flags) override {
        if (stage < kStages) pending_.bindings[stage] = Binding{samplerUniform, texture, flags};
    }

    void setState(std::uint64_t state) override { pending_.state = state; }

    // Drops the draw when the view is out of range, the vertices were refused or none were given.
    // The pending draw is reset in each case, so nothing carries over to the next one.
    void submit(ViewId view, ProgramHandle program) override {
        if (view < kMaxViews && !verticesRefused_ && pending_.count > 0) {
            pending_.view = view;
            pending_.program = program;
            draws_.push_back(pending_);
        }
        startPendingDraw();
    }

    // Replays what was recorded and then forgets it. The vertices must be uploaded before the
    // views are replayed, and the views must be finished before the screenshot and the window copy
    // read the back buffer.
    void frame() override {
        if (!initialised_) return;
        if (backFbo_ == 0) {  // a back buffer that could not be made draws nothing
            discardFrame();
            return;
        }
        context_->makeCurrent();
        gl_.BindVertexArray(vao_);
        gl_.BindBuffer(GL_ARRAY_BUFFER, vbo_);
        // Orphan last frame's storage so the driver need not wait for it.
        gl_.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(transient_.size() * sizeof(Vertex)),
                       transient_.empty() ? nullptr : transient_.data(), GL_STREAM_DRAW);
        // Clearing keeps the lists' storage for the next frame. Indices are added in submission
        // order, which each view keeps: draws 0, 1 and 2 sent to views 3, 0 and 3 replay as 1,
        // then 0 and 2.
        for (auto& list : drawsByView_) list.clear();
        for (std::uint32_t i = 0; i < draws_.size(); ++i) drawsByView_[draws_[i].view].push_back(i);
        // Between frames a program may have been deleted and its GL name given to a new one, so
        // neither the program nor the state is assumed to be still set.
        currentProgram_ = 0;
        currentState_ = kUnknownState;
        // glClear ignores the viewport but obeys the scissor, so this is what limits a view's
        // clear to its own rectangle.
        gl_.Enable(GL_SCISSOR_TEST);
        for (ViewId view = 0; view < kMaxViews; ++view) {
            if (touched_[view] || !drawsByView_[view].empty()) replayView(view);
        }
        // The copy to the window obeys the scissor too, and the last view's rectangle would cut
        // it.
        gl_.Disable(GL_SCISSOR_TEST);
        if (!screenshotPath_.empty()) takeScreenshot();
        present();
        reportErrors();
        discardFrame();
    }

    // Also ends each frame that was shown. View settings and a requested screenshot stay. The
    // uniform values are cleared before the pending draw restarts, because the new draw takes its
    // first index from that array's size.
    void discardFrame() override {
        draws_.clear();
        uniformValues_.clear();
        transient_.clear();
        touched_ = {};
        startPendingDraw();
    }

    void requestScreenshot(const std::filesystem::path& path) override { screenshotPath_ = path; }

    // The frame is drawn into a renderbuffer that swapping the window leaves alone, so the last
    // picture can still be read after frame() has shown it.
    bool readBackBuffer(std::vector<std::uint32_t>& pixels, plat::PixelSize& size) override {
        if (!initialised_ || backFbo_ == 0) return false;
        size = {static_cast<int>(backWidth_), static_cast<int>(backHeight_)};
        pixels.resize(std::size_t{backWidth_} * backHeight_);
        gl_.BindFramebuffer(GL_READ_FRAMEBUFFER, backFbo_);
        gl_.ReadPixels(0, 0, static_cast<GLsizei>(backWidth_), static_cast<GLsizei>(backHeight_), GL_BGRA,
                       GL_UNSIGNED_INT_8_8_8_8_REV, pixels.data());
        gl_.BindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        return true;
    }

private:
    static constexpr std::uint64_t kUnknownState = ~std::uint64_t{0};

    void trace(const char* format, ...) {
        if (callbacks_ == nullptr) return;
        std::va_list args;
        va_start(args, format);
        callbacks_->traceVargs(format, args);
        va_end(args);
    }

    // Empties GL's error queue; true when it held anything.
    bool drainErrors() {
        // Before init() has loaded the entry points there is no GetError to call.
        if (!initialised_) return false;
        bool any = false;
        for (GLenum error = gl_.GetError(); error != GL_NO_ERROR; error = gl_.GetError()) any = true;
        return any;
    }

    // Each kind of GL error is reported once a run, as a debug check the game survives.
    void reportErrors() {
        for (GLenum error = gl_.GetError(); error != GL_NO_ERROR; error = gl_.GetError()) {
            // insert() tells whether this code is new. A known one is passed over, but the loop
            // goes on so that the queue is still emptied.
            if (!reportedErrors_.insert(error).second || callbacks_ == nullptr) continue;
            char text[64];
            std::snprintf(text, sizeof text, "OpenGL error 0x%04X in a frame", error);
            callbacks_->fatal(Fatal::DebugCheck, text);
        }
    }

    // The uniforms of the new draw begin where the array ends now. Values set for a dropped draw
    // are therefore left behind and never reach the next one.
    void startPendingDraw() {
        pending_ = Draw{};
        pending_.uniformFirst = static_cast<std::uint32_t>(uniformValues_.size());
        verticesRefused_ = false;
    }

    GLuint compile(GLenum kind, std::string_view source) {
        const GLuint shader = gl_.CreateShader(kind);
        const GLchar* text = source.data();
        // The length is passed because a string_view need not end with a NUL.
        const GLint length = static_cast<GLint>(source.size());
        gl_.ShaderSource(shader, 1, &text, &length);
        gl_.CompileShader(shader);
        GLint compiled = GL_FALSE;
        gl_.GetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
        if (compiled == GL_TRUE) return shader;
        char log[2048] = {};
        gl_.GetShaderInfoLog(shader, sizeof log, nullptr, log);
        trace("OpenGL: %s shader compile failed: %s\n", kind == GL_VERTEX_SHADER ? "vertex" : "fragment", log);
        gl_.DeleteShader(shader);
        return 0;
    }

    void attach(GLenum point, const GlTexture& texture) {
        // The renderbuffer goes first: a multisampled target has both objects, and draws must
        // reach the one with the samples.
        if (texture.renderbuffer != 0)
            gl_.FramebufferRenderbuffer(GL_FRAMEBUFFER, point, GL_RENDERBUFFER, texture.renderbuffer);
        else
            gl_.FramebufferTexture2D(GL_FRAMEBUFFER, point, GL_TEXTURE_2D, texture.texture, 0);
    }

    void deleteTextureObjects(GlTexture& texture) {
        if (texture.texture != 0) gl_.DeleteTextures(1, &texture.texture);
        if (texture.renderbuffer != 0) gl_.DeleteRenderbuffers(1, &texture.renderbuffer);
        // Zeroed names make a second call harmless, since it finds nothing to delete.
        texture.texture = texture.renderbuffer = 0;
    }

    void deleteFrameBufferObjects(GlFrameBuffer& fb) {
        if (fb.fbo != 0) gl_.DeleteFramebuffers(1, &fb.fbo);
        if (fb.resolveFbo != 0) gl_.DeleteFramebuffers(1, &fb.resolveFbo);
        fb.fbo = fb.resolveFbo = 0;
    }

    // Expects the earlier back buffer to be deleted already, as its names are overwritten; init()
    // and reset() both see to that. The size is stored only on success, so a failure leaves the
    // framebuffer name and both sides at 0, which frame() and reset() rely on.
    bool makeBackBuffer(std::uint32_t width, std::uint32_t height) {
        if (static_cast<int>(std::max(width, height)) > maxRenderbufferSize_) return false;
        drainErrors();
        gl_.GenRenderbuffers(1, &backColour_);
        gl_.BindRenderbuffer(GL_RENDERBUFFER, backColour_);
        gl_.RenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, static_cast<GLsizei>(width), static_cast<GLsizei>(height));
        gl_.GenRenderbuffers(1, &backDepth_);
        gl_.BindRenderbuffer(GL_RENDERBUFFER, backDepth_);
        gl_.RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, static_cast<GLsizei>(width),
                                static_cast<GLsizei>(height));
        gl_.GenFramebuffers(1, &backFbo_);
        gl_.BindFramebuffer(GL_FRAMEBUFFER, backFbo_);
        gl_.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, backColour_);
        gl_.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, backDepth_);
        const bool complete = gl_.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        gl_.BindFramebuffer(GL_FRAMEBUFFER, 0);
        if (drainErrors() || !complete) {
            deleteBackBuffer();
            return false;
        }
        backWidth_ = width;
        backHeight_ = height;
        return true;
    }

    void deleteBackBuffer() {
        if (backFbo_ != 0) gl_.DeleteFramebuffers(1, &backFbo_);
        if (backColour_ != 0) gl_.DeleteRenderbuffers(1, &backColour_);
        if (backDepth_ != 0) gl_.DeleteRenderbuffers(1, &backDepth_);
        backFbo_ = backColour_ = backDepth_ = 0;
        backWidth_ = backHeight_ = 0;
    }

    // Makes one sampler object for each flag value and keeps it until shutdown. Flags 15
    // (kClampPoint) clamp both axes and use point filtering both ways; flags 0 repeat and filter
    // linearly.
    GLuint samplerObject(std::uint32_t flags) {
        auto found = samplers_.find(flags);
        if (found != samplers_.end()) return found->second;
        GLuint object = 0;
        gl_.GenSamplers(1, &object);
        gl_.SamplerParameteri(object, GL_TEXTURE_WRAP_S, (flags & sampler::kClampU) ? GL_CLAMP_TO_EDGE : GL_REPEAT);
        gl_.SamplerParameteri(object, GL_TEXTURE_WRAP_T, (flags & sampler::kClampV) ? GL_CLAMP_TO_EDGE : GL_REPEAT);
        // Every texture has one level, so the mip choice changes nothing.
        gl_.SamplerParameteri(object, GL_TEXTURE_MIN_FILTER, (flags & sampler::kMinPoint) ? GL_NEAREST : GL_LINEAR);
        gl_.SamplerParameteri(object, GL_TEXTURE_MAG_FILTER, (flags & sampler::kMagPoint) ? GL_NEAREST : GL_LINEAR);
        samplers_.emplace(flags, object);
        return object;
    }

    // Looks a uniform up once per program and remembers the answer, including -1 for a name the
    // program does not use. For uniform index 5 a list of 2 grows to 6, the new entries marked as
    // not asked yet.
    GLint location(GlProgram& program, UniformHandle uniform) {
        const GlUniform* made = uniforms_.find(uniform.index);
        if (made == nullptr) return -1;
        if (program.locations.size() <= uniform.index) program.locations.resize(uniform.index + 1u, kUnknownLocation);
        GLint& cached = program.locations[uniform.index];
        if (cached == kUnknownLocation) cached = gl_.GetUniformLocation(program.program, made->name.c_str());
        return cached;
    }

    // Sets GL state only when the bits differ from the last draw's. Code that changes these
    // settings elsewhere must set currentState_ to kUnknownState, or a following draw with equal
    // bits would skip its set-up.
    void applyState(std::uint64_t bits) {
        if (bits == currentState_) return;
        currentState_ = bits;
        const GLboolean rgb = (bits & state::kWriteRgb) ? GL_TRUE : GL_FALSE;
        gl_.ColorMask(rgb, rgb, rgb, (bits & state::kWriteA) ? GL_TRUE : GL_FALSE);
        const bool test = bits & state::kDepthTestLess;
        const bool write = bits & state::kWriteZ;
        // GL writes depth only while the depth test is enabled. A draw that writes without testing
        // therefore enables it with GL_ALWAYS, which every pixel passes.
        if (test || write) {
            gl_.Enable(GL_DEPTH_TEST);
            gl_.DepthFunc(test ? GL_LESS : GL_ALWAYS);
        } else {
            gl_.Disable(GL_DEPTH_TEST);
        }
        gl_.DepthMask(write ? GL_TRUE : GL_FALSE);
        const std::uint64_t blend = bits & state::kBlendMask;
        if (blend == 0) {
            gl_.Disable(GL_BLEND);
        } else {
            gl_.Enable(GL_BLEND);
            gl_.BlendEquation(GL_FUNC_ADD);
            // Each comparison is with the whole mask, so it matches when that mode's bit stands
            // alone. The last branch is the premultiplied mode.
            if (blend == state::kBlendAdd) gl_.BlendFunc(GL_ONE, GL_ONE);
            else if (blend == state::kBlendAlpha) gl_.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            else if (blend == state::kBlendMultiply) gl_.BlendFunc(GL_ZERO, GL_SRC_COLOR);
            else gl_.BlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        }
        if (bits & state::kMsaa) gl_.Enable(GL_MULTISAMPLE);
        else gl_.Disable(GL_MULTISAMPLE);
    }

    // Binds the view's target, clears it if asked, replays its draws and then resolves a
    // multisampled target. The resolve comes at the end of each view, so a view with a higher id
    // can sample the finished picture in the same frame.
    void replayView(ViewId id) {
        const ViewSettings& view = views_[id];
        GlFrameBuffer* fb = view.frameBuffer.valid() ? frameBuffers_.find(view.frameBuffer.index) : nullptr;
        if (view.frameBuffer.valid() && fb == nullptr) return;  // its framebuffer is gone
        gl_.BindFramebuffer(GL_FRAMEBUFFER, fb != nullptr ? fb->fbo : backFbo_);
        const int targetWidth = fb != nullptr ? fb->width : static_cast<int>(backWidth_);
        const int targetHeight = fb != nullptr ? fb->height : static_cast<int>(backHeight_);
        ViewRect rect = view.rect;
        // A view whose rectangle was never set, or is empty, covers its whole target.
        if (rect.width <= 0 || rect.height <= 0) rect = {0, 0, targetWidth, targetHeight};
        // Rows are stored top first, so the rectangle's top is GL's lower y.
        gl_.Viewport(rect.x, rect.y, rect.width, rect.height);
        gl_.Scissor(rect.x, rect.y, rect.width, rect.height);
        if (view.clearFlags != 0) {
            GLbitfield mask = 0;
            if (view.clearFlags & clear::kColour) {
                // Clears obey the write masks, and the previous draw may have left colour or depth
                // writing switched off.
                gl_.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
                // 0xFF800000 becomes red 1.0, green 128/255 (about 0.5), blue 0 and alpha 0.
                gl_.ClearColor(static_cast<float>(view.rgba >> 24 & 0xFF) / 255.0f,
                               static_cast<float>(view.rgba >> 16 & 0xFF) / 255.0f,
                               static_cast<float>(view.rgba >> 8 & 0xFF) / 255.0f,
                               static_cast<float>(view.rgba & 0xFF) / 255.0f);
                mask |= GL_COLOR_BUFFER_BIT;
            }
            if (view.clearFlags & clear::kDepth) {
                gl_.DepthMask(GL_TRUE);
                gl_.ClearDepth(view.depth);
                mask |= GL_DEPTH_BUFFER_BIT;
            }
            if (view.clearFlags & clear::kStencil) {
                gl_.ClearStencil(view.stencil);
                mask |= GL_STENCIL_BUFFER_BIT;
            }
            gl_.Clear(mask);
            // The clear may have changed the masks behind applyState's back, so the next draw must
            // set its state in full.
            currentState_ = kUnknownState;
        }
        for (const std::uint32_t index : drawsByView_[id]) replayDraw(draws_[index]);
        if (fb != nullptr && fb->resolveFbo != 0) {
            gl_.BindFramebuffer(GL_READ_FRAMEBUFFER, fb->fbo);
            gl_.BindFramebuffer(GL_DRAW_FRAMEBUFFER, fb->resolveFbo);
            // The scissor would limit the resolve to the view's rectangle, but the whole target is
            // copied. Source and destination have the same size, as a multisampled copy requires.
            gl_.Disable(GL_SCISSOR_TEST);
            gl_.BlitFramebuffer(0, 0, fb->width, fb->height, 0, 0, fb->width, fb->height, GL_COLOR_BUFFER_BIT,
                                GL_NEAREST);
            gl_.Enable(GL_SCISSOR_TEST);
        }
    }

    // Program, state, textures and uniforms are set in that order before the draw; glUniform calls
    // act on the program in use, so it has to come first.
    void replayDraw(const Draw& draw) {
        GlProgram* program = programs_.find(draw.program.index);
        if (program == nullptr) return;
        if (program->program != currentProgram_) {
            gl_.UseProgram(program->program);
            currentProgram_ = program->program;
        }
        applyState(draw.state);
        for (std::size_t stage = 0; stage < kStages; ++stage) {
            const Binding& binding = draw.bindings[stage];
            // A stage the draw did not set is left as it is and keeps what an earlier draw bound
            // there.
            if (!binding.texture.valid()) continue;
            const GlTexture* texture = textures_.find(binding.texture.index);
            gl_.ActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(stage));
            // A texture destroyed after the submit is replaced by texture 0, and the draw still
            // goes ahead.
            gl_.BindTexture(GL_TEXTURE_2D, texture != nullptr ? texture->texture : 0);
            const std::uint32_t flags = binding.flags == sampler::kFromTexture && texture != nullptr
                                            ? texture->desc.sampler
                                            : binding.flags;
            // A bound sampler object overrides the texture's own wrap and filter settings, so one
            // texture can be drawn with different flags in the same frame.
            gl_.BindSampler(static_cast<GLuint>(stage), samplerObject(flags));
            const GLint at = location(*program, binding.sampler);
            if (at >= 0) gl_.Uniform1i(at, static_cast<GLint>(stage));
        }
        // GL keeps uniform values in the program, so a draw that leaves one out sees the value
        // last set for that program, possibly by another view or an earlier frame.
        for (std::uint32_t i = 0; i < draw.uniformCount; ++i) {
            const auto& [uniform, value] = uniformValues_[draw.uniformFirst + i];
            const GLint at = location(*program, uniform);
            if (at >= 0) gl_.Uniform4fv(at, 1, value.data());
        }
        gl_.DrawArrays(GL_TRIANGLES, static_cast<GLint>(draw.first), static_cast<GLsizei>(draw.count));
    }

    void takeScreenshot() {
        // Taking the path out of the member makes the request count for one frame only.
        const std::filesystem::path path = std::exchange(screenshotPath_, {});
        // Four bytes a pixel: 1280 × 800 gives rows of 5120 bytes and 4096000 in all. Such rows
        // always meet the pack alignment of 4, so GL adds no padding.
        const std::uint32_t pitch = backWidth_ * 4;
        screenshotBytes_.resize(std::size_t{pitch} * backHeight_);
        gl_.BindFramebuffer(GL_READ_FRAMEBUFFER, backFbo_);
        // Read as single bytes, which gives B, G, R, A in memory on any host, while readBackBuffer
        // reads whole words.
        gl_.ReadPixels(0, 0, static_cast<GLsizei>(backWidth_), static_cast<GLsizei>(backHeight_), GL_BGRA,
                       GL_UNSIGNED_BYTE, screenshotBytes_.data());
        gl_.BindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        // The back buffer is stored top row first, so the rows need no flip.
        if (callbacks_ != nullptr)
            callbacks_->screenShot(path, backWidth_, backHeight_, pitch, screenshotBytes_, false);
    }

    void present() {
        if (context_->presentsToWindow()) {
            const plat::PixelSize window = context_->drawableSize();
            gl_.BindFramebuffer(GL_READ_FRAMEBUFFER, backFbo_);
            gl_.BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
            // Equal sizes copy pixel for pixel; otherwise the picture is stretched over the whole
            // window with linear filtering.
            const bool sameSize = window.width == static_cast<int>(backWidth_) &&
                                  window.height == static_cast<int>(backHeight_);
            // Turned over on the way: the window's first row is its bottom one.
            gl_.BlitFramebuffer(0, 0, static_cast<GLint>(backWidth_), static_cast<GLint>(backHeight_), 0,
                                window.height, window.width, 0, GL_COLOR_BUFFER_BIT, sameSize ? GL_NEAREST : GL_LINEAR);
            gl_.BindFramebuffer(GL_FRAMEBUFFER, 0);
            context_->swapBuffers();
        } else {
            // Nothing shows a surfaceless frame; finishing it keeps the frame's cost inside frame().
            gl_.BindFramebuffer(GL_FRAMEBUFFER, 0);
            gl_.Finish();
        }
    }

    std::unique_ptr<plat::GlContext> context_;
    GlFunctions gl_;
    DeviceCallbacks* callbacks_ = nullptr;
    bool initialised_ = false;
    std::string rendererName_;
    GLint maxSamples_ = 0;
    GLint maxTextureSize_ = 0;
    GLint maxRenderbufferSize_ = 0;

    Slots<GlTexture> textures_;
    Slots<GlFrameBuffer> frameBuffers_;
    Slots<GlProgram> programs_;
    Slots<GlUniform> uniforms_;
    std::map<std::uint32_t, GLuint> samplers_;

    // Settings last from frame to frame, whereas touched_ is cleared with each frame.
    std::array<ViewSettings, kMaxViews> views_{};
    std::array<bool, kMaxViews> touched_{};
    std::vector<Vertex> transient_;
    std::size_t transientCapacity_ = 0;
    // The uniform values of all the frame's draws, one after another; each draw knows its own
    // range.
    std::vector<std::pair<UniformHandle, Vec4>> uniformValues_;
    std::vector<Draw> draws_;
    std::array<std::vector<std::uint32_t>, kMaxViews> drawsByView_;
    Draw pending_;
    bool verticesRefused_ = false;

    GLuint vao_ = 0;
    GLuint vbo_ = 0;
    GLuint backFbo_ = 0;
    GLuint backColour_ = 0;
    GLuint backDepth_ = 0;
    std::uint32_t backWidth_ = 0;
    std::uint32_t backHeight_ = 0;
    bool vsync_ = true;
    GLuint currentProgram_ = 0;
    std::uint64_t currentState_ = kUnknownState;

    std::filesystem::path screenshotPath_;
    std::vector<std::uint8_t> screenshotBytes_;
    // Not cleared by shutdown(), so a device that is started again does not repeat an error it has
    // already reported.
    std::set<GLenum> reportedErrors_;
};

}  // namespace

// Only stores the context. The GL work begins with init(), which returns false when the context is
// null.
std::unique_ptr<Device> makeGlDevice(std::unique_ptr<plat::GlContext> context) {
    return std::make_unique<GlDevice>(std::move(context));
}

}  // namespace morvath::gpu
