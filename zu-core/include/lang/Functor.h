#ifndef LANG_FUNCTOR_H
#define LANG_FUNCTOR_H

namespace lang {

class Thread;

/// A call to run later, typically on another thread.
class FuncBase {
 public:
  virtual ~FuncBase() {}

  /// Runs the call.
  virtual void operator()() = 0;
  /// A new heap copy of this call; the caller owns it and frees it with delete.
  virtual FuncBase* clone() const = 0;
};

/// A call of a member function without arguments on an object.
///
/// R is the function's result type (the result is dropped), M the member function
/// pointer type and O the object pointer type. The object is borrowed: it must outlive
/// every copy of the call that may still run.
template <class R, class M, class O>
class Func1 : public FuncBase {
 public:
  Func1(M method, O obj) : m_method(method), m_obj(obj) {}

  void operator()() override { (m_obj->*m_method)(); }
  FuncBase* clone() const override { return new Func1(m_method, m_obj); }

 private:
  M m_method;  // the member function to call
  O m_obj;     // the object to call it on; borrowed
};

/// Owner of one call, handed to lang::Thread:
///
///     m_thread = new lang::Thread(
///         lang::Functor(new lang::Func1<void, void (Out::*)(), Out*>(&Out::run, this)));
///
/// Takes ownership of the lang::FuncBase it is given and deletes it when destroyed.
/// Not copyable: the thread that receives it keeps its own clone of the call.
class Functor {
 public:
  /// f must not be null; it becomes owned by this functor.
  explicit Functor(FuncBase* f) : m_f(f) {}
  ~Functor() { delete m_f; }

 private:
  friend class Thread;

  FuncBase* m_f;  // the call; owned

  Functor(const Functor&) = delete;
  Functor& operator=(const Functor&) = delete;
};

}  // namespace lang

#endif
