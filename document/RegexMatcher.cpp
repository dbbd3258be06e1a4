#include "document/RegexMatcher.h"

#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include <new>
#include <type_traits>

struct RegexMatcher::Pcre {
    pcre2_code *code = nullptr;
    pcre2_match_data *data = nullptr;
    pcre2_match_context *context = nullptr;
    pcre2_jit_stack *stack = nullptr;
    bool compiled = false; // by the JIT

    ~Pcre()
    {
        pcre2_jit_stack_free(stack);
        pcre2_match_context_free(context);
        pcre2_match_data_free(data);
        pcre2_code_free(code);
    }
};

RegexMatcher::RegexMatcher(const QString &pattern, bool matchCase) : m_pcre(std::make_unique<Pcre>())
{
    // QRegularExpression's options: UTF always, UseUnicodePropertiesOption, CaseInsensitiveOption.
    uint32_t options = PCRE2_UTF | PCRE2_UCP;
    if (!matchCase)
        options |= PCRE2_CASELESS;
    int error = 0;
    PCRE2_SIZE errorOffset = 0;
    m_pcre->code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.utf16()), PCRE2_SIZE(pattern.size()), options,
                                 &error, &errorOffset, nullptr);
    if (!m_pcre->code)
        throw std::bad_alloc(); // QRegularExpression has compiled it: only memory can be lacking
    // Where the JIT is not there, PCRE2 matches without it, as QRegularExpression then does.
    m_pcre->compiled = pcre2_jit_compile(m_pcre->code, PCRE2_JIT_COMPLETE) == 0;
    m_pcre->data = pcre2_match_data_create_from_pattern(m_pcre->code, nullptr);
    m_pcre->context = pcre2_match_context_create(nullptr);
    // The largest stack that QRegularExpression gives its JIT.
    m_pcre->stack = pcre2_jit_stack_create(32 * 1024, 512 * 1024, nullptr);
    if (!m_pcre->data || !m_pcre->context || !m_pcre->stack)
        throw std::bad_alloc();
    pcre2_jit_stack_assign(m_pcre->context, nullptr, m_pcre->stack);
    static_assert(std::is_same_v<PCRE2_SIZE, size_t> && PCRE2_UNSET == size_t(-1));
    m_offsets = pcre2_get_ovector_pointer(m_pcre->data);
}

RegexMatcher::~RegexMatcher() = default;

bool RegexMatcher::match(QStringView subject, qsizetype offset)
{
    // An empty view may have no data; PCRE2 wants a pointer all the same.
    static const char16_t nothing = 0;
    const char16_t *text = subject.isEmpty() ? &nothing : subject.utf16();
    // The JIT's code is the same either way; pcre2_match only checks more before it runs it, a
    // tenth of a match here.
    const auto subjectText = reinterpret_cast<PCRE2_SPTR>(text);
    const int result = m_pcre->compiled
                           ? pcre2_jit_match(m_pcre->code, subjectText, PCRE2_SIZE(subject.size()), PCRE2_SIZE(offset), 0,
                                             m_pcre->data, m_pcre->context)
                           : pcre2_match(m_pcre->code, subjectText, PCRE2_SIZE(subject.size()), PCRE2_SIZE(offset),
                                         PCRE2_NO_UTF_CHECK, m_pcre->data, m_pcre->context);
    // As QRegularExpression, an error (a limit reached) is no match.
    m_groups = result > 0 ? result : 0;
    return result > 0;
}
