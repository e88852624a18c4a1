// Render passes, layouts, sampler, weight table and pipelines of the Vulkan driver.
#include "platform/vulkan/vulkan_pipelines.h"

#include <cstdint>
#include <cstring>

#include "platform/gfx2d/blend_states.h"
#include "platform/gfx2d/dual_source_weights.h"
#include "platform/platform.h"
#include "platform/vulkan/shaders/sprite.frag.h"
#include "platform/vulkan/shaders/sprite.vert.h"
#include "platform/vulkan/shaders/sprite_dual_source.vert.h"
#include "platform/vulkan/shaders/sprite_dual_source.frag.h"

namespace {

// Vulkan's blend factors for the colour channels and, set apart, for the alpha channel.
struct VulkanBlendFactors {
    // Factor for red, green and blue; it goes into both srcColorBlendFactor and
    // dstColorBlendFactor, depending on which side the blend description names it for.
    VkBlendFactor colour;
    VkBlendFactor alpha;
};
// The halves differ only in the last two rows, where the colour channels take a per-channel factor
// and alpha takes the matching alpha one. The SRC1 factors read the fragment shader's second
// colour output, which Vulkan permits only on a device with dualSrcBlend enabled.
constexpr BlendFactorRow<VulkanBlendFactors> VULKAN_BLEND_FACTORS[] = {
    {BlendFactor::Zero, {VK_BLEND_FACTOR_ZERO, VK_BLEND_FACTOR_ZERO}},
    {BlendFactor::One, {VK_BLEND_FACTOR_ONE, VK_BLEND_FACTOR_ONE}},
    {BlendFactor::SourceAlpha, {VK_BLEND_FACTOR_SRC_ALPHA, VK_BLEND_FACTOR_SRC_ALPHA}},
    {BlendFactor::OneMinusSourceAlpha,
     {VK_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA, VK_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA}},
    {BlendFactor::DestinationColour, {VK_BLEND_FACTOR_DST_COLOR, VK_BLEND_FACTOR_DST_ALPHA}},
    {BlendFactor::SecondSourceColour, {VK_BLEND_FACTOR_SRC1_COLOR, VK_BLEND_FACTOR_SRC1_ALPHA}},
};
// Stops the build when the rows and the enum drift apart, so a new BlendFactor needs its row here
// in the same position.
static_assert(FollowsBlendFactors(VULKAN_BLEND_FACTORS),
              "one Vulkan factor pair per BlendFactor, in enum order");

// The weight table as the vertex shader declares it (std140: one vec4 per row).
struct VulkanWeightTable {
    // Each row is 16 bytes, the std140 stride of a vec4 array, so mode 1 starts at byte 16 and the
    // destination rows start at 16 * DUAL_SOURCE_MODE_COUNT. Three floats per row would not match
    // that stride.
    float source[DUAL_SOURCE_MODE_COUNT][4];
    float destination[DUAL_SOURCE_MODE_COUNT][4];
};

// Owns one shader module for as long as pipelines are being built from it. Vulkan lets a module go
// once the pipelines using it exist, so these live as locals in CreatePipelines and are freed on
// an exception too.
class ShaderModule {
public:
    // Taking the array by reference keeps its length, so sizeof gives the whole code in bytes: 300
    // words make a codeSize of 1200. A plain pointer would give only the size of the pointer.
    template <std::size_t N>
    ShaderModule(VkDevice device, const std::uint32_t (&code)[N], const char* name) : device_(device) {
        VkShaderModuleCreateInfo info{};
        info.sType = VK_STRUCTURE_TYPE_SHADER_MODULE_CREATE_INFO;
        info.codeSize = sizeof code;
        info.pCode = code;
        const VkResult result = vkCreateShaderModule(device, &info, nullptr, &module_);
        // Negative results are Vulkan's errors. The message carries the shader's name, because
        // several modules are created through this same call.
        if (result < 0)
            throw PlatformError(std::string("vkCreateShaderModule (") + name +
                                ") failed: " + VkResultName(result));
    }
    ~ShaderModule() { vkDestroyShaderModule(device_, module_, nullptr); }
    // A copy would hold the same handle and destroy it a second time.
    ShaderModule(const ShaderModule&) = delete;
    ShaderModule& operator=(const ShaderModule&) = delete;
    VkShaderModule Handle() const { return module_; }

private:
    VkDevice device_;
    VkShaderModule module_ = VK_NULL_HANDLE;
};

}  // namespace

// Builds in order of need: the pipelines refer to layout_ and to a render pass, so they come last.
// A failure at any step frees what the earlier steps made and passes the exception on.
VulkanPipelines::VulkanPipelines(const VulkanDevice& device, VkFormat format) : device_(device.Device()) {
    try {
        CreatePasses(format);
        CreateLayouts();
        weights_ = VulkanBuffer(device, sizeof(VulkanWeightTable), VK_BUFFER_USAGE_UNIFORM_BUFFER_BIT);
        VulkanWeightTable table{};
        for (int mode = 0; mode < DUAL_SOURCE_MODE_COUNT; ++mode) {
            const DualSourceWeights& w = DUAL_SOURCE_WEIGHTS[mode];
            // The order of the components is a contract with the dual-source vertex shader, which
            // reads them by position. The trailing zero only fills the vec4.
            const float source[4] = {w.alphaConstant, w.alphaFromTexel, w.alphaCut, 0};
            const float destination[4] = {w.keep, w.keepPerAlpha, w.source, 0};
            std::memcpy(table.source[mode], source, sizeof source);
            std::memcpy(table.destination[mode], destination, sizeof destination);
        }
        // The table is filled once, before any frame can be recorded, and this class does not
        // write to it again, so frames in flight can share the one buffer.
        std::memcpy(weights_.Mapped(), &table, sizeof table);
        CreatePipelines(device.Choice().dualSourceBlend);
    } catch (...) {
        // A constructor that throws never reaches its own destructor, so the raw handles made so
        // far have to be freed here.
        Release();
        throw;
    }
}

// The device must have finished with every command buffer that uses these objects, since Vulkan
// forbids destroying a pipeline or render pass that pending work still refers to.
VulkanPipelines::~VulkanPipelines() {
    Release();
}

// Works on a half-built object: handles not yet created are null and skipped. Each handle is null
// again afterwards, so a second call destroys nothing twice.
void VulkanPipelines::Release() {
    for (VkPipeline pipeline : states_)
        if (pipeline != VK_NULL_HANDLE) vkDestroyPipeline(device_, pipeline, nullptr);
    states_ = {};
    weights_ = VulkanBuffer();
    if (layout_ != VK_NULL_HANDLE) vkDestroyPipelineLayout(device_, layout_, nullptr);
    // The set layout goes before the sampler because it holds that sampler as an immutable one.
    if (setLayout_ != VK_NULL_HANDLE) vkDestroyDescriptorSetLayout(device_, setLayout_, nullptr);
    if (sampler_ != VK_NULL_HANDLE) vkDestroySampler(device_, sampler_, nullptr);
    layout_ = VK_NULL_HANDLE;
    setLayout_ = VK_NULL_HANDLE;
    sampler_ = VK_NULL_HANDLE;
    for (VkRenderPass& pass : passes_) {
        if (pass != VK_NULL_HANDLE) vkDestroyRenderPass(device_, pass, nullptr);
        pass = VK_NULL_HANDLE;
    }
}

// Makes one pass per VulkanPassStart and stores it at the enum's value, which RenderPass uses as
// its index. A new start needs an entry in this list and a larger passes_ array.
void VulkanPipelines::CreatePasses(VkFormat format) {
    for (VulkanPassStart start : {VulkanPassStart::Clear, VulkanPassStart::Fresh, VulkanPassStart::Keep}) {
        VkAttachmentDescription colour{};
        colour.format = format;
        colour.samples = VK_SAMPLE_COUNT_1_BIT;
        // Clear wipes the image, Keep loads what is already there, and Fresh promises nothing
        // about old pixels, so the device need not spend time reading or clearing them.
        colour.loadOp = start == VulkanPassStart::Clear  ? VK_ATTACHMENT_LOAD_OP_CLEAR
                        : start == VulkanPassStart::Keep ? VK_ATTACHMENT_LOAD_OP_LOAD
                                                         : VK_ATTACHMENT_LOAD_OP_DONT_CARE;
        // The pixels must outlive the pass, both for presenting and for a read-back that copies
        // them.
        colour.storeOp = VK_ATTACHMENT_STORE_OP_STORE;
        colour.stencilLoadOp = VK_ATTACHMENT_LOAD_OP_DONT_CARE;
        colour.stencilStoreOp = VK_ATTACHMENT_STORE_OP_DONT_CARE;
        // UNDEFINED is accepted whatever layout the image is really in, but lets its contents be
        // thrown away. Keep has to name the actual layout, the one a read-back's copy leaves, or
        // the loaded pixels would be lost.
        colour.initialLayout =
            start == VulkanPassStart::Keep ? VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL : VK_IMAGE_LAYOUT_UNDEFINED;
        colour.finalLayout = VK_IMAGE_LAYOUT_PRESENT_SRC_KHR;
        VkAttachmentReference reference{0, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL};
        VkSubpassDescription subpass{};
        subpass.pipelineBindPoint = VK_PIPELINE_BIND_POINT_GRAPHICS;
        subpass.colorAttachmentCount = 1;
        subpass.pColorAttachments = &reference;
        // In: after the image was acquired (the semaphore waits at the colour output stage) and after a
        // read-back's copy. Out: before a read-back copies the image.
        VkSubpassDependency dependencies[2]{};
        dependencies[0].srcSubpass = VK_SUBPASS_EXTERNAL;
        dependencies[0].dstSubpass = 0;
        dependencies[0].srcStageMask =
            VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT | VK_PIPELINE_STAGE_TRANSFER_BIT;
        dependencies[0].dstStageMask = VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT;
        // A read-back's copy only reads the image, so there are no writes to make available here;
        // waiting for the stages is enough before the layout changes and drawing starts.
        dependencies[0].srcAccessMask = 0;
        dependencies[0].dstAccessMask =
            VK_ACCESS_COLOR_ATTACHMENT_READ_BIT | VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT;
        dependencies[1].srcSubpass = 0;
        dependencies[1].dstSubpass = VK_SUBPASS_EXTERNAL;
        dependencies[1].srcStageMask = VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT;
        dependencies[1].dstStageMask = VK_PIPELINE_STAGE_TRANSFER_BIT;
        dependencies[1].srcAccessMask = VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT;
        dependencies[1].dstAccessMask = VK_ACCESS_TRANSFER_READ_BIT;
        VkRenderPassCreateInfo info{};
        info.sType = VK_STRUCTURE_TYPE_RENDER_PASS_CREATE_INFO;
        info.attachmentCount = 1;
        info.pAttachments = &colour;
        info.subpassCount = 1;
        info.pSubpasses = &subpass;
        info.dependencyCount = 2;
        info.pDependencies = dependencies;
        // Stored straight into the member, so if a later pass fails the earlier ones are still
        // found by Release.
        CheckVulkan(vkCreateRenderPass(device_, &info, nullptr, &passes_[static_cast<int>(start)]),
                    "vkCreateRenderPass");
    }
}

void VulkanPipelines::CreateLayouts() {
    VkSamplerCreateInfo sampler{};
    sampler.sType = VK_STRUCTURE_TYPE_SAMPLER_CREATE_INFO;
    sampler.magFilter = VK_FILTER_NEAREST;
    sampler.minFilter = VK_FILTER_NEAREST;
    sampler.mipmapMode = VK_SAMPLER_MIPMAP_MODE_NEAREST;
    // A coordinate on or just past the border repeats the edge texel instead of fetching from the
    // opposite side of the texture.
    sampler.addressModeU = VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE;
    sampler.addressModeV = VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE;
    sampler.addressModeW = VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE;
    sampler.maxLod = 0.0f;
    CheckVulkan(vkCreateSampler(device_, &sampler, nullptr, &sampler_), "vkCreateSampler");

    VkDescriptorSetLayoutBinding bindings[2]{};
    bindings[0].binding = 0;
    bindings[0].descriptorType = VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER;
    bindings[0].descriptorCount = 1;
    bindings[0].stageFlags = VK_SHADER_STAGE_FRAGMENT_BIT;
    // The sampler is built into the layout, so it must be created first and must live as long as
    // the layout. Vulkan ignores any sampler given when a descriptor for this binding is written.
    bindings[0].pImmutableSamplers = &sampler_;
    bindings[1].binding = 1;
    bindings[1].descriptorType = VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER;
    bindings[1].descriptorCount = 1;
    // Only the vertex stage can see the weights; a fragment shader that read binding 1 would need
    // its stage flag added here.
    bindings[1].stageFlags = VK_SHADER_STAGE_VERTEX_BIT;
    VkDescriptorSetLayoutCreateInfo setLayout{};
    setLayout.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_SET_LAYOUT_CREATE_INFO;
    setLayout.bindingCount = 2;
    setLayout.pBindings = bindings;
    CheckVulkan(vkCreateDescriptorSetLayout(device_, &setLayout, nullptr, &setLayout_),
                "vkCreateDescriptorSetLayout");

    // Eight bytes at offset 0, two floats, visible to the vertex stage only. vkCmdPushConstants
    // must be called with the same stage flag.
    VkPushConstantRange screen{VK_SHADER_STAGE_VERTEX_BIT, 0, sizeof(VulkanScreen)};
    VkPipelineLayoutCreateInfo layout{};
    layout.sType = VK_STRUCTURE_TYPE_PIPELINE_LAYOUT_CREATE_INFO;
    layout.setLayoutCount = 1;
    layout.pSetLayouts = &setLayout_;
    layout.pushConstantRangeCount = 1;
    layout.pPushConstantRanges = &screen;
    CheckVulkan(vkCreatePipelineLayout(device_, &layout, nullptr, &layout_), "vkCreatePipelineLayout");
}

// Builds one pipeline per mode on every device, and the dual-source one only where `dualSource` is
// set. All fixed state is described once and shared; build varies just the shaders, the alpha test
// and the blending.
void VulkanPipelines::CreatePipelines(bool dualSource) {
    const ShaderModule vertex(device_, kSpirv_sprite_vert, "sprite.vert");
    const ShaderModule fragment(device_, kSpirv_sprite_frag, "sprite.frag");

    VkVertexInputBindingDescription binding{0, sizeof(ModeVertex), VK_VERTEX_INPUT_RATE_VERTEX};
    // Locations 0 to 2 must match the inputs of both vertex shaders, since every pipeline uses
    // this description. UNORM turns the four bytes from r onwards into 0 to 1: 255 arrives as 1.0
    // and 51 as 0.2.
    VkVertexInputAttributeDescription attributes[3] = {
        {0, 0, VK_FORMAT_R32G32_SFLOAT, offsetof(ModeVertex, x)},
        {1, 0, VK_FORMAT_R32G32_SFLOAT, offsetof(ModeVertex, u)},
        {2, 0, VK_FORMAT_R8G8B8A8_UNORM, offsetof(ModeVertex, r)},
    };
    VkPipelineVertexInputStateCreateInfo vertexInput{};
    vertexInput.sType = VK_STRUCTURE_TYPE_PIPELINE_VERTEX_INPUT_STATE_CREATE_INFO;
    vertexInput.vertexBindingDescriptionCount = 1;
    vertexInput.pVertexBindingDescriptions = &binding;
    vertexInput.vertexAttributeDescriptionCount = 3;
    vertexInput.pVertexAttributeDescriptions = attributes;
    VkPipelineInputAssemblyStateCreateInfo assembly{};
    assembly.sType = VK_STRUCTURE_TYPE_PIPELINE_INPUT_ASSEMBLY_STATE_CREATE_INFO;
    assembly.topology = VK_PRIMITIVE_TOPOLOGY_TRIANGLE_LIST;
    VkPipelineViewportStateCreateInfo viewport{};
    viewport.sType = VK_STRUCTURE_TYPE_PIPELINE_VIEWPORT_STATE_CREATE_INFO;
    viewport.viewportCount = 1;
    viewport.scissorCount = 1;
    // No culling: a sprite mirrored by its placement is drawn like any other.
    VkPipelineRasterizationStateCreateInfo raster{};
    raster.sType = VK_STRUCTURE_TYPE_PIPELINE_RASTERIZATION_STATE_CREATE_INFO;
    raster.polygonMode = VK_POLYGON_MODE_FILL;
    raster.cullMode = VK_CULL_MODE_NONE;
    raster.frontFace = VK_FRONT_FACE_CLOCKWISE;
    raster.lineWidth = 1.0f;
    VkPipelineMultisampleStateCreateInfo multisample{};
    multisample.sType = VK_STRUCTURE_TYPE_PIPELINE_MULTISAMPLE_STATE_CREATE_INFO;
    multisample.rasterizationSamples = VK_SAMPLE_COUNT_1_BIT;
    // With viewport and scissor dynamic, the pipelines do not depend on the window's size and
    // survive a resize. In exchange, both must be set in each command buffer before its first
    // draw, as the viewport state above gives only their counts.
    const VkDynamicState dynamicStates[] = {VK_DYNAMIC_STATE_VIEWPORT, VK_DYNAMIC_STATE_SCISSOR};
    VkPipelineDynamicStateCreateInfo dynamic{};
    dynamic.sType = VK_STRUCTURE_TYPE_PIPELINE_DYNAMIC_STATE_CREATE_INFO;
    dynamic.dynamicStateCount = 2;
    dynamic.pDynamicStates = dynamicStates;

    // Returns a new pipeline that the caller must store at once, since nothing else owns it. The
    // create structures point at locals of this call and of CreatePipelines, which is fine because
    // Vulkan reads them only during vkCreateGraphicsPipelines.
    const auto build = [&](const BlendDescription& blend, VkShaderModule vertexModule,
                           VkShaderModule fragmentModule, bool specialise) {
        // Specialisation constant 0 switches the fragment shader's alpha test when the pipeline is
        // built, so one module serves modes with and without it. Vulkan expects a boolean constant
        // to be a four-byte VkBool32, not a C++ bool.
        VkBool32 alphaTest = blend.alphaTest ? VK_TRUE : VK_FALSE;
        VkSpecializationMapEntry entry{0, 0, sizeof alphaTest};
        VkSpecializationInfo specialisation{1, &entry, sizeof alphaTest, &alphaTest};
        VkPipelineShaderStageCreateInfo stages[2]{};
        stages[0].sType = VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO;
        stages[0].stage = VK_SHADER_STAGE_VERTEX_BIT;
        stages[0].module = vertexModule;
        stages[0].pName = "main";
        stages[1].sType = VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO;
        stages[1].stage = VK_SHADER_STAGE_FRAGMENT_BIT;
        stages[1].module = fragmentModule;
        stages[1].pName = "main";
        // The dual-source pipeline passes false, so its fragment shader is built without a value
        // for constant 0 and the description's alphaTest has no effect there.
        stages[1].pSpecializationInfo = specialise ? &specialisation : nullptr;

        VkPipelineColorBlendAttachmentState attachment{};
        attachment.blendEnable = blend.blend ? VK_TRUE : VK_FALSE;
        const VulkanBlendFactors& source = BlendFactorIn(VULKAN_BLEND_FACTORS, blend.source);
        const VulkanBlendFactors& destination = BlendFactorIn(VULKAN_BLEND_FACTORS, blend.destination);
        attachment.srcColorBlendFactor = source.colour;
        attachment.dstColorBlendFactor = destination.colour;
        // The result is source * source factor + destination * destination factor. With
        // SourceAlpha and OneMinusSourceAlpha, an alpha of 0.25 puts 0.8 over 0.4 as 0.8 * 0.25 +
        // 0.4 * 0.75 = 0.5. When blendEnable is false the factors are ignored and the source
        // replaces the destination.
        attachment.colorBlendOp = VK_BLEND_OP_ADD;
        attachment.srcAlphaBlendFactor = source.alpha;
        attachment.dstAlphaBlendFactor = destination.alpha;
        attachment.alphaBlendOp = VK_BLEND_OP_ADD;
        attachment.colorWriteMask = VK_COLOR_COMPONENT_R_BIT | VK_COLOR_COMPONENT_G_BIT |
                                    VK_COLOR_COMPONENT_B_BIT | VK_COLOR_COMPONENT_A_BIT;
        VkPipelineColorBlendStateCreateInfo colourBlend{};
        colourBlend.sType = VK_STRUCTURE_TYPE_PIPELINE_COLOR_BLEND_STATE_CREATE_INFO;
        colourBlend.attachmentCount = 1;
        colourBlend.pAttachments = &attachment;

        VkGraphicsPipelineCreateInfo info{};
        info.sType = VK_STRUCTURE_TYPE_GRAPHICS_PIPELINE_CREATE_INFO;
        info.stageCount = 2;
        info.pStages = stages;
        info.pVertexInputState = &vertexInput;
        info.pInputAssemblyState = &assembly;
        info.pViewportState = &viewport;
        info.pRasterizationState = &raster;
        info.pMultisampleState = &multisample;
        info.pColorBlendState = &colourBlend;
        info.pDynamicState = &dynamic;
        // All pipelines share one layout, so descriptor sets and push constants stay bound when
        // the driver changes pipeline in the middle of a frame.
        info.layout = layout_;
        // Every pass is compatible with this one: they differ only in how they start.
        info.renderPass = passes_[static_cast<int>(VulkanPassStart::Clear)];
        info.subpass = 0;
        VkPipeline pipeline = VK_NULL_HANDLE;
        CheckVulkan(vkCreateGraphicsPipelines(device_, VK_NULL_HANDLE, 1, &info, nullptr, &pipeline),
                    "vkCreateGraphicsPipelines");
        return pipeline;
    };

    // Both ends are included, and the mode doubles as the index into BLEND_STATES and states_.
    // Each pipeline is stored as soon as it is made, so a later failure still leaves it for
    // Release to destroy.
    for (int mode = BLEND_MASK; mode <= BLEND_MULTIPLY; ++mode)
        states_[static_cast<std::size_t>(mode)] =
            build(BLEND_STATES[mode], vertex.Handle(), fragment.Handle(), true);
    // Without dual-source blending this entry stays VK_NULL_HANDLE, which is what
    // DualSourcePipeline then returns; a caller must not bind it.
    if (dualSource) {
        // These modules are created only inside the branch, so a device without the feature is
        // never handed the dual-source shaders.
        const ShaderModule dualVertex(device_, kSpirv_sprite_dual_source_vert, "sprite_dual_source.vert");
        const ShaderModule dualFragment(device_, kSpirv_sprite_dual_source_frag, "sprite_dual_source.frag");
        states_[DUAL_SOURCE_BLEND_STATE] =
            build(BLEND_STATES[DUAL_SOURCE_BLEND_STATE], dualVertex.Handle(), dualFragment.Handle(), false);
    }
}
